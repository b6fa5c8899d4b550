#pragma once

#include "backends/meta/meta_endpoints.h"
#include "backends/meta/request_sender.h"

#include <QString>

#include <optional>

namespace vellomar {

// Swaps a Meta user token for a long-lived one on the Graph API. Any failure
// (no app secret, a host that may not carry it, no answer, another status, an
// unreadable answer) yields nothing; only TaskCancelled escapes.
std::optional<QString> longLivedToken(const MetaEndpoints& endpoints, const RequestSender& sender,
                                      const QString& token);

// The access_token of a Graph token answer; throws JsonDecodingError.
QString accessTokenFrom(const QByteArray& body);

}  // namespace vellomar
