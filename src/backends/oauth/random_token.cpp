#include "backends/oauth/random_token.h"

#include "platform/secret_redaction.h"

#include <QByteArray>

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace vellomar {

// Fills the requested number of bytes from getrandom, then returns them as unpadded base64url
// text, which is 43 characters for 32 bytes. The token is passed to rememberSecret before it is
// returned.
QString randomUrlSafeToken(std::size_t bytes) {
    QByteArray random(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so the loop continues from the offset already
    // filled.
    while (filled < bytes) {
        const ssize_t got = ::getrandom(random.data() + filled, bytes - filled, 0);
        if (got < 0) {
            // An interrupted call has filled nothing and is retried.
            if (errno == EINTR) {
                continue;
            }
            // Never fall back to a weaker source for a value that guards a sign-in.
            throw std::runtime_error("No random bytes are available for the sign-in.");
        }
        filled += static_cast<std::size_t>(got);
    }
    const QString token =
        QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    rememberSecret(token);
    return token;
}

}  // namespace vellomar
