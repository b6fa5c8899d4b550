#pragma once

#include "platform/http/http_client.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellomar::testing {

// The desktop's browser for http and https addresses: it records every address
// the application opens, and loads the ones `follows` picks (the consent pages)
// on a thread of its own, following their redirects back to the application,
// as a user who agrees at once would. Nothing is loaded from anywhere but the
// loopback interface.
class ScriptedBrowser : public QObject {
    Q_OBJECT
public:
    explicit ScriptedBrowser(std::function<bool(const QUrl&)> follows) : follows_(std::move(follows)) {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~ScriptedBrowser() override {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        for (std::thread& visit : visits_) {
            visit.join();
        }
    }

    QList<QUrl> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    // Pages loaded to their end, and the statuses they ended with.
    QList<long> finishedStatuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }

public Q_SLOTS:
    void open(const QUrl& url) {
        std::lock_guard lock(mutex_);
        opened_.append(url);
        const bool loopback = url.host() == QStringLiteral("127.0.0.1") || url.host() == QStringLiteral("localhost");
        if (!loopback || !follows_(url)) {
            return;
        }
        visits_.emplace_back([this, url] {
            HttpRequest request;
            request.url = url.toEncoded();
            long status = -1;
            try {
                status = HttpClient().send(request).status;
            } catch (const std::exception&) {
            }
            std::lock_guard lock(mutex_);
            statuses_.append(status);
        });
    }

private:
    const std::function<bool(const QUrl&)> follows_;
    mutable std::mutex mutex_;
    QList<QUrl> opened_;
    QList<long> statuses_;
    std::vector<std::thread> visits_;
};

}  // namespace vellomar::testing
