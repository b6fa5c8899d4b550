#pragma once

#include "backends/meta/request_sender.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <chrono>

namespace vellomar {

using GraphParams = QMap<QString, QString>;

// One Instagram Graph API call: the parameters go in the query of a GET and
// form-encoded in the body of any other method. Returns the answer's JSON
// object; throws InstagramError::apiError (bad address, unreadable answer, an
// error object, a status other than 200 or 201), a transport failure or
// TaskCancelled. `base` must be an https address (or a local test host);
// `path` is fixed text and checked Graph ids.
QJsonObject graphRequest(const RequestSender& sender, const QString& base, const QString& path,
                         const QByteArray& method, const GraphParams& params);

inline constexpr std::chrono::seconds graphRequestTimeout{60};

}  // namespace vellomar
