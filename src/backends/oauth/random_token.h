#pragma once

#include <QString>

#include <cstddef>

namespace vellomar {

// `bytes` bytes from the kernel's cryptographic random source, as unpadded
// base64url text: fit for a sign-in's state and a PKCE verifier.
QString randomUrlSafeToken(std::size_t bytes = 32);

}  // namespace vellomar
