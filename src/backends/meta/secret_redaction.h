#pragma once

#include <QString>

namespace vellomar {

// Replaces the value of every credential item in a text built from a request
// or its answer (access_token, client_secret, code, fb_exchange_token,
// input_token, refresh_token), in query form "name=value" and in JSON form
// "name": "value", with "…". Everything else is left as it was.
QString redactSecrets(const QString& text);

}  // namespace vellomar
