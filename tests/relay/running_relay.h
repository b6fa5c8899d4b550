#pragma once

#include "relay/relay_server.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

namespace vellomar::testing {

// The real relay server on an ephemeral 127.0.0.1 port over a temporary storage folder.
class RunningRelay {
public:
    static constexpr const char* token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    // `now`: the storage's clock, for expiry without waiting.
    explicit RunningRelay(RelayConfig config = {}, std::function<RelayStorage::Clock::time_point()> now = {})
        : server_(configure(std::move(config), folder_), std::move(now)) {
        // The relay sends files with sendfile, which raises SIGPIPE when the peer has gone; the
        // relay program ignores that signal, and so must any process that hosts the server.
        std::signal(SIGPIPE, SIG_IGN);
        if (!server_.bind()) {
            // Without a socket the wait below would never end.
            throw std::runtime_error("the relay cannot listen: " + server_.bindError());
        }
        thread_ = std::thread([this] { server_.listen(); });
        while (!server_.isRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~RunningRelay() {
        server_.stop();
        thread_.join();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }
    QByteArray url(const char* pathAndQuery) const { return base().toUtf8() + pathAndQuery; }
    // The folder that holds the storage folder, for files the relay must never reach.
    QString outside() const { return folder_.path(); }
    QString storage() const { return folder_.filePath(QStringLiteral("storage")); }
    const RelayServer& server() const { return server_; }
    RelayServer& server() { return server_; }

private:
    static RelayConfig configure(RelayConfig config, const QTemporaryDir& folder) {
        config.host = "127.0.0.1";
        config.port = 0;
        config.storage = folder.filePath(QStringLiteral("storage")).toStdString();
        config.token = token;
        return config;
    }

    QTemporaryDir folder_;
    RelayServer server_;
    std::thread thread_;
};

}  // namespace vellomar::testing
