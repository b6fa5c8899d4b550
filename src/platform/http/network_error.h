#pragma once

#include <QString>
#include <stdexcept>

namespace vellomar {

// A transfer that did not produce an HTTP answer. The kinds are the ones the
// user-facing error text tells apart.
class NetworkError : public std::runtime_error {
public:
    enum class Kind {
        notConnected,
        timedOut,
        cannotFindHost,
        cannotConnect,
        connectionLost,
        cancelled,
        tls,
        other,
    };

    NetworkError(Kind kind, const QString& description);

    Kind kind() const { return kind_; }
    QString description() const { return description_; }

private:
    Kind kind_;
    QString description_;
};

QString networkErrorKindName(NetworkError::Kind kind);

}  // namespace vellomar
