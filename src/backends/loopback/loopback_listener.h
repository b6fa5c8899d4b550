#pragma once

#include "backends/loopback/loopback_config.h"
#include "platform/file_descriptor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>

namespace vellomar {

// The one-sign-in HTTP listener on 127.0.0.1 that receives the browser's
// redirect with the authorisation code. It answers only the callback whose
// `state` is the one its sign-in sent; anything else gets the 400 reply and the
// listener goes on waiting until its wait limit.
class LoopbackListener {
public:
    // Opens the listening socket; throws the platform's oauthServerFailed.
    explicit LoopbackListener(LoopbackConfig config);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // The port actually bound, never 0.
    std::uint16_t port() const { return port_; }

    // Blocks until a GET on the callback path carries `expectedState`, answers
    // it, and returns its code. Throws the platform's oauthTimeout at the wait
    // limit or once `stop` is requested, and oauthCallbackMissing when that
    // callback has no code (the user refused). Closes the listening socket on
    // the way out, so it serves one sign-in only.
    QString waitForCallback(const QString& expectedState, const std::stop_token& stop);

    // The first "code" item's value in the request line's query, if any.
    static std::optional<QString> extractCode(const QString& request);
    // A whole reply: status line, headers, body.
    static QByteArray httpReply(const QByteArray& statusLine, const QByteArray& body);

private:
    LoopbackConfig config_;
    FileDescriptor socket_;
    std::uint16_t port_ = 0;
};

}  // namespace vellomar
