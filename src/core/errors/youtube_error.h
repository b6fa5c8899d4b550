/*
 * Declares the YouTube failure cases and the named factories that build them, since the
 * constructor is private. Only uploadFailed carries a payload; every other factory passes an empty
 * string.
 */
#pragma once

#include "core/errors/platform_error.h"

#include <QString>

namespace vellomar {

// Each enumerator needs a row in the table in youtube_error.cpp; a case left out would get only
// its payload as its sentence.
enum class YouTubeErrorCase {
    uploadFailed,
    oauthServerFailed,
    oauthCallbackMissing,
    oauthTimeout,
    notAuthenticated,
    uploadInitFailed,
};

// The YouTube backend's failures; each text is the sentence the user sees.
class YouTubeError : public PlatformError<YouTubeErrorCase> {
public:
    using Case = YouTubeErrorCase;

    static YouTubeError uploadFailed(QString payload) { return {Case::uploadFailed, std::move(payload)}; }
    static YouTubeError oauthServerFailed() { return {Case::oauthServerFailed, QString()}; }
    static YouTubeError oauthCallbackMissing() { return {Case::oauthCallbackMissing, QString()}; }
    static YouTubeError oauthTimeout() { return {Case::oauthTimeout, QString()}; }
    static YouTubeError notAuthenticated() { return {Case::notAuthenticated, QString()}; }
    static YouTubeError uploadInitFailed() { return {Case::uploadInitFailed, QString()}; }

private:
    YouTubeError(Case errorCase, QString payload);
};

}  // namespace vellomar
