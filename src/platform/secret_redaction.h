#pragma once

#include <QString>
#include <QStringView>

namespace vellomar {

// The one cleaning step for every text made for the user, the stores or a log
// from something a server, a request or an error said. It replaces with
// "[redacted]":
// - every credential this installation holds that was remembered (tokens read
//   from or written to the keyring, the deployment settings' secrets, sign-in
//   states and codes, and every credential a request carried), also in its
//   percent-encoded and JSON-escaped forms;
// - any credential in the shapes it travels in: "Bearer …", an Authorization
//   header, and the credential fields below as "name=value" or "name": "value"
//   (a sign-in "code" only as "code=value": in JSON that name is a platform's
//   own error identifier, which stays readable).
// Safe from any thread.
QString redactSecrets(const QString& text);

inline const QString redactedMarker = QStringLiteral("[redacted]");

// From now on the value is redacted wherever it turns up. Values shorter than
// eight characters are not remembered: no credential is that short, and
// redacting them would eat ordinary words and numbers.
void rememberSecret(const QString& value);

// A query or form field that carries a credential ("access_token", "code", "state", …).
bool isCredentialField(QStringView name);

}  // namespace vellomar
