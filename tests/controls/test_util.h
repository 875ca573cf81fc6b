// Helpers for the controls' tests.
#pragma once

#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kresmar::test {

// A window that counts the Enter and Esc keys reaching it from its children.
class KeySink : public QWidget {
 public:
  int enters = 0;
  int escapes = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      ++enters;
    }
    if (event->key() == Qt::Key_Escape) ++escapes;
    QWidget::keyPressEvent(event);
  }
};

}  // namespace kresmar::test
