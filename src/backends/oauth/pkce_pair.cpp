#include "backends/oauth/pkce_pair.h"

#include "backends/oauth/random_token.h"

#include <QCryptographicHash>

namespace vellomar {

PkcePair PkcePair::generate() {
    // 32 random bytes give the 43 characters the standard asks for at least.
    QString verifier = randomUrlSafeToken(32);
    QString challenge = challengeFor(verifier);
    return {std::move(verifier), std::move(challenge)};
}

QString PkcePair::challengeFor(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace vellomar
