// The start-up row's reference: a bare Qt Widgets window of the main window's
// fixed size, which announces its first expose on standard output as vellomar
// does with VELLOMAR_ANNOUNCE_WINDOW set.

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class FirstExpose : public QObject {
public:
    explicit FirstExpose(QWidget& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!announced_ && event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
            announced_ = true;
            std::printf("minimal_window: main window on screen, id 0x%llx\n",
                        static_cast<unsigned long long>(window_.winId()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    bool announced_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(800, 600);
    window.winId();
    FirstExpose announce(window);
    window.windowHandle()->installEventFilter(&announce);
    window.show();
    return QApplication::exec();
}
