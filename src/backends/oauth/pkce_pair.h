#pragma once

#include <QString>

namespace vellomar {

// Proof key for the code exchange: the challenge goes with the consent
// address, the verifier with the exchange, so a code caught on its way back is
// of no use to whoever caught it.
struct PkcePair {
    QString verifier;
    QString challenge;  // S256 of the verifier
    static inline const QString method = QStringLiteral("S256");

    static PkcePair generate();
    // Unpadded base64url of the verifier's SHA-256.
    static QString challengeFor(const QString& verifier);
};

}  // namespace vellomar
