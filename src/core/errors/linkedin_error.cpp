/*
 * Gives each LinkedIn failure case its user sentence through a table that the PlatformError
 * constructor searches by case when the error is built.
 */
#include "core/errors/linkedin_error.h"

namespace vellomar {
namespace {

// Each case needs a row here, because a case with no row gets the bare payload as its sentence.
// The three upload and publish rows put their prefix before the payload. For example,
// publishFailed("timeout") reads "Failed to publish LinkedIn post: timeout". The empty prefix of
// uploadFailed makes the payload its whole sentence.
constexpr PlatformErrorRow<LinkedInErrorCase> rows[] = {
    {LinkedInErrorCase::uploadInitFailed, true, "Failed to initialise LinkedIn upload: "},
    {LinkedInErrorCase::uploadFailed, true, ""},
    {LinkedInErrorCase::publishFailed, true, "Failed to publish LinkedIn post: "},
    {LinkedInErrorCase::oauthServerFailed, false, SignInErrorText::oauthServerFailed},
    {LinkedInErrorCase::oauthCallbackMissing, false, SignInErrorText::oauthCallbackMissing},
    {LinkedInErrorCase::oauthTimeout, false, SignInErrorText::oauthTimeout},
    {LinkedInErrorCase::notAuthenticated, false, "Not authenticated with LinkedIn. Re-authenticate in Settings."},
};

}  // namespace

LinkedInError::LinkedInError(Case errorCase, QString payload) : PlatformError(rows, errorCase, std::move(payload)) {}

}  // namespace vellomar
