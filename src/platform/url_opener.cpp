#include "platform/url_opener.h"

#include <QProcess>

namespace vellomar {

UrlOpener desktopUrlOpener() {
    return [](const QUrl& url) {
        // An argument, never a shell line: the address cannot become a command.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromUtf8(url.toEncoded())});
    };
}

}  // namespace vellomar
