// A window that drags one file onto whatever is under the pointer when it is
// released, as a file manager does, and says on standard output whether the
// target took it ("drop accepted") or refused it ("drop refused").
//
//   kresmar_drag_source FILE
//
// The file's URL carries the name's bytes percent-encoded, so a name that is
// no UTF-8 comes through as the system has it.
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QByteArray file) : file_(std::move(file)) {
    setWindowTitle(QStringLiteral("DragSource"));
    resize(120, 120);
    move(0, 0);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"),
                  "file://" + file_.toPercentEncoding("/") + "\r\n");
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("drop %s\n", done == Qt::CopyAction ? "accepted" : "refused");
    std::fflush(stdout);
  }

 private:
  QByteArray file_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kresmar_drag_source FILE\n");
    return 2;
  }
  QByteArray file(argv[1]);
  if (!file.startsWith('/')) file = QFile::encodeName(QDir::currentPath()) + '/' + file;
  DragSource source(file);
  source.show();
  return app.exec();
}
