/*
 * Gives each YouTube failure case its user sentence through a table that the PlatformError
 * constructor looks up by case.
 */
#include "core/errors/youtube_error.h"

namespace vellomar {
namespace {

// uploadFailed has an empty prefix, so its payload is the whole sentence. uploadInitFailed, unlike
// LinkedIn's case of the same name, has fixed text and takes no payload.
constexpr PlatformErrorRow<YouTubeErrorCase> rows[] = {
    {YouTubeErrorCase::uploadFailed, true, ""},
    {YouTubeErrorCase::oauthServerFailed, false, SignInErrorText::oauthServerFailed},
    {YouTubeErrorCase::oauthCallbackMissing, false, SignInErrorText::oauthCallbackMissing},
    {YouTubeErrorCase::oauthTimeout, false, SignInErrorText::oauthTimeout},
    {YouTubeErrorCase::notAuthenticated, false, "Not authenticated with YouTube. Re-authenticate in Settings."},
    {YouTubeErrorCase::uploadInitFailed, false, "Failed to initiate YouTube upload."},
};

}  // namespace

YouTubeError::YouTubeError(Case errorCase, QString payload) : PlatformError(rows, errorCase, std::move(payload)) {}

}  // namespace vellomar
