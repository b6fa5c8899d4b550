#include "platform/http/http_client.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    // libcurl's global state must be set up before any thread starts.
    vellomar::HttpClient::globalInit();

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellomar"));
    QApplication::setApplicationName(QStringLiteral("Vellomar"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Vellomar"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
