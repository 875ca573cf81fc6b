// A window that drags one file onto whatever is under the pointer when it is
// released, as a file manager does, and says on standard output whether the
// target took it ("drop accepted") or refused it ("drop refused").
//
//   kresmar_drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QString file) : file_(std::move(file)) {
    setWindowTitle(QStringLiteral("DragSource"));
    resize(120, 120);
    move(0, 0);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file_)});
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("drop %s\n", done == Qt::CopyAction ? "accepted" : "refused");
    std::fflush(stdout);
  }

 private:
  QString file_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kresmar_drag_source FILE\n");
    return 2;
  }
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.show();
  return app.exec();
}
