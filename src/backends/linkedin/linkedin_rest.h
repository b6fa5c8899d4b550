#pragma once

#include "platform/http/http_client.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vellomar {

// Sends one request of a LinkedIn step: through the task's cancellable wait
// inside a run or a sign-in, straight through the client elsewhere.
using HttpSend = std::function<HttpResponse(HttpRequest)>;

// The conventions every call to LinkedIn's versioned REST interface follows:
// the host, the four headers, the error text of a refused answer, and how a
// URN from an answer may enter a path.
class LinkedInRest {
public:
    // The interface version this program speaks; LinkedIn answers 426 once it retires.
    static inline const QByteArray apiVersion = "202605";
    static inline const QByteArray protocolVersion = "2.0.0";

    LinkedInRest(QString host, HttpSend send);

    // A request to the REST host with the four headers; `pathAndQuery` starts with "/".
    HttpRequest request(const QByteArray& method, const QString& pathAndQuery, const QString& token,
                        std::chrono::seconds timeout) const;
    HttpRequest jsonRequest(const QString& pathAndQuery, const QString& token, std::chrono::seconds timeout,
                            const QJsonObject& body) const;
    HttpResponse send(HttpRequest request) const { return send_(std::move(request)); }

    static void applyHeaders(HttpRequest& request, const QString& token);
    // "(status) body", or the version-expired sentence for 426.
    static QString apiErrorBody(long status, const QByteArray& body);
    // The status of an answer; -1 for one that carries no HTTP status.
    static long statusOf(const HttpResponse& response);

    // True for "urn:li:<kind>:<id>" with kind and id made of letters, digits, "_" and "-".
    static bool isPlainURN(const QString& urn);
    // Such a URN as one path segment, each ":" written "%3A"; absent for any other text.
    static std::optional<QString> urnPathSegment(const QString& urn);

private:
    QString host_;
    HttpSend send_;
};

}  // namespace vellomar
