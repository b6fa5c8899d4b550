/*
 * Holds the Instagram error table. Each InstagramErrorCase is paired with a flag and a fixed text,
 * and the constructor passes the table to PlatformError. The rows marked true have either a prefix
 * ending in ": " or an empty text. The rows marked false have a complete sentence, and the sign-in
 * rows reuse the shared texts.
 */
#include "core/errors/instagram_error.h"

namespace vellomar {
namespace {

// One row per InstagramErrorCase value, eleven in all. fileTooLarge has an empty text, so whatever
// text it shows comes from its payload.
constexpr PlatformErrorRow<InstagramErrorCase> rows[] = {
    {InstagramErrorCase::relayFailed, true, "Video relay failed: "},
    {InstagramErrorCase::containerFailed, true, "Failed to create media container: "},
    {InstagramErrorCase::processingFailed, true, "Instagram processing failed: "},
    {InstagramErrorCase::publishFailed, true, "Failed to publish Reel: "},
    {InstagramErrorCase::apiError, true, "Instagram API error: "},
    {InstagramErrorCase::fileTooLarge, true, ""},
    {InstagramErrorCase::noToken, false, "No Instagram token found. Re-connect in Settings."},
    {InstagramErrorCase::noBusinessId, false, "Instagram not configured. Tap 'Find Business Account' in Settings."},
    {InstagramErrorCase::oauthTimeout, false, SignInErrorText::oauthTimeout},
    {InstagramErrorCase::signInCancelled, false, SignInErrorText::signInCancelled},
    {InstagramErrorCase::oauthCallbackMissing, false, SignInErrorText::oauthCallbackMissing},
};

}  // namespace

// Picks the row for errorCase from this file's table and keeps the payload alongside it.
InstagramError::InstagramError(Case errorCase, QString payload) : PlatformError(rows, errorCase, std::move(payload)) {}

}  // namespace vellomar
