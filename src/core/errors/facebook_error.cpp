/*
 * Holds the Facebook error table. Each FacebookErrorCase is paired with a flag and a fixed text,
 * and the constructor hands the table to PlatformError. The rows marked true have either a prefix
 * ending in ": " or an empty text. The rows marked false have a whole sentence, and their
 * factories pass an empty payload.
 */
#include "core/errors/facebook_error.h"

namespace vellomar {
namespace {

// One row per FacebookErrorCase value, in enum order. The last three reuse the shared sign-in
// sentences.
constexpr PlatformErrorRow<FacebookErrorCase> rows[] = {
    {FacebookErrorCase::noPages, true, ""},
    {FacebookErrorCase::uploadFailed, true, "Upload failed: "},
    {FacebookErrorCase::publishFailed, true, "Failed to publish video: "},
    {FacebookErrorCase::apiError, true, "Facebook API error: "},
    {FacebookErrorCase::fileTooLarge, true, ""},
    {FacebookErrorCase::notConnected, false,
     "Connect Instagram first \u2014 Facebook Pages are accessed through your Instagram connection."},
    {FacebookErrorCase::noPage, false, "No Facebook Page connected. Tap 'Find Facebook Pages' in Settings."},
    {FacebookErrorCase::oauthTimeout, false, SignInErrorText::oauthTimeout},
    {FacebookErrorCase::signInCancelled, false, SignInErrorText::signInCancelled},
    {FacebookErrorCase::oauthCallbackMissing, false, SignInErrorText::oauthCallbackMissing},
};

}  // namespace

// Private, so errors can be made only through the named factories.
FacebookError::FacebookError(Case errorCase, QString payload) : PlatformError(rows, errorCase, std::move(payload)) {}

}  // namespace vellomar
