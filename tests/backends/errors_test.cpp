/*
 * Checks that each platform error factory yields its user-facing sentence, and that
 * sanitisedUploadError hands that same sentence on instead of its fallback. The payload "P" shows
 * which cases embed the payload unchanged, which add a prefix, and which ignore it. A second test
 * checks that an error keeps its case and raw payload, and that cases without a payload report an
 * empty one.
 */
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "core/errors/linkedin_error.h"
#include "core/errors/youtube_error.h"
#include "core/error_text.h"

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// These sign-in sentences are shared by several platforms, so one change here must match the error
// code for all of them.
const QString timedOut = QStringLiteral("Authentication timed out. Complete sign-in in the browser and try again.");
const QString cancelledInBrowser = QStringLiteral("sign-in was cancelled in the browser.");
const QString callbackMissing = QStringLiteral("OAuth callback did not contain an authorisation code.");

}  // namespace

TEST(PlatformErrors, EveryCaseHasItsSentence) {
    // A single-letter payload makes it easy to see in each expected sentence where the payload
    // lands, e.g. uploadFailed("P") gives "Upload failed: P".
    const QString p = QStringLiteral("P");
    // Payload-only cases such as noPages or fileTooLarge expect just "P", with no prefix added.
    const std::pair<DescribedError, QString> cases[] = {
        {FacebookError::noPages(p), p},
        {FacebookError::uploadFailed(p), QStringLiteral("Upload failed: P")},
        {FacebookError::publishFailed(p), QStringLiteral("Failed to publish video: P")},
        {FacebookError::apiError(p), QStringLiteral("Facebook API error: P")},
        {FacebookError::fileTooLarge(p), p},
        {FacebookError::notConnected(),
         QStringLiteral("Connect Instagram first \u2014 Facebook Pages are accessed through your Instagram "
                        "connection.")},
        {FacebookError::noPage(), QStringLiteral("No Facebook Page connected. Tap 'Find Facebook Pages' in Settings.")},
        {FacebookError::oauthTimeout(), timedOut},
        {FacebookError::signInCancelled(), cancelledInBrowser},
        {FacebookError::oauthCallbackMissing(), callbackMissing},
        {InstagramError::relayFailed(p), QStringLiteral("Video relay failed: P")},
        {InstagramError::containerFailed(p), QStringLiteral("Failed to create media container: P")},
        {InstagramError::processingFailed(p), QStringLiteral("Instagram processing failed: P")},
        {InstagramError::publishFailed(p), QStringLiteral("Failed to publish Reel: P")},
        {InstagramError::apiError(p), QStringLiteral("Instagram API error: P")},
        {InstagramError::fileTooLarge(p), p},
        {InstagramError::noToken(), QStringLiteral("No Instagram token found. Re-connect in Settings.")},
        {InstagramError::noBusinessId(),
         QStringLiteral("Instagram not configured. Tap 'Find Business Account' in Settings.")},
        {InstagramError::oauthTimeout(), timedOut},
        {InstagramError::signInCancelled(), cancelledInBrowser},
        {InstagramError::oauthCallbackMissing(), callbackMissing},
        {LinkedInError::uploadInitFailed(p), QStringLiteral("Failed to initialise LinkedIn upload: P")},
        {LinkedInError::uploadFailed(p), p},
        {LinkedInError::publishFailed(p), QStringLiteral("Failed to publish LinkedIn post: P")},
        {LinkedInError::oauthServerFailed(), QStringLiteral("Could not start local OAuth server.")},
        {LinkedInError::oauthCallbackMissing(), callbackMissing},
        {LinkedInError::oauthTimeout(), timedOut},
        {LinkedInError::notAuthenticated(),
         QStringLiteral("Not authenticated with LinkedIn. Re-authenticate in Settings.")},
        {YouTubeError::uploadFailed(p), p},
        {YouTubeError::oauthServerFailed(), QStringLiteral("Could not start local OAuth server.")},
        {YouTubeError::oauthCallbackMissing(), callbackMissing},
        {YouTubeError::oauthTimeout(), timedOut},
        {YouTubeError::notAuthenticated(),
         QStringLiteral("Not authenticated with YouTube. Re-authenticate in Settings.")},
        {YouTubeError::uploadInitFailed(), QStringLiteral("Failed to initiate YouTube upload.")},
    };
    // The loop checks both the raw description and the sanitised text, so a sentence that
    // sanitisation would rewrite or drop fails here.
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), text);
        // The user sentence is the error's own text, never the fallback.
        EXPECT_EQ(sanitisedUploadError(error, QStringLiteral("fallback")), text);
    }
}

TEST(PlatformErrors, KeepCaseAndPayload) {
    // The payload is kept as given and is not wrapped in the sentence's prefix.
    const auto error = InstagramError::relayFailed(QStringLiteral("relay said 503"));
    EXPECT_EQ(error.errorCase(), InstagramError::Case::relayFailed);
    EXPECT_EQ(error.payload(), QStringLiteral("relay said 503"));
    // Factories that take no argument still answer payload(), with an empty QString.
    EXPECT_EQ(YouTubeError::notAuthenticated().payload(), QString());
    // An empty payload keeps the prefix, trailing space included.
    EXPECT_EQ(FacebookError::uploadFailed(QString()).errorDescription(), QStringLiteral("Upload failed: "));
}
