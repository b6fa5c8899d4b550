/*
 * Checks that a resolver built on default deployment settings treats /reel/ links on the www and m
 * hosts as reels, but not a /videos/ link, whose last path part it returns as the id.
 */
#include "stores/facebook_reel_link_resolver.h"

#include <gtest/gtest.h>

using namespace vellomar;

TEST(FacebookReelLinkResolver, TellsReelLinksAndVideoIdsApart) {
    const FacebookReelLinkResolver resolver{FacebookPermalink(DeploymentSettings())};
    EXPECT_TRUE(resolver.isReelLink(QStringLiteral("https://www.facebook.com/reel/123/")));
    EXPECT_TRUE(resolver.isReelLink(QStringLiteral("https://m.facebook.com/reel/123")));
    EXPECT_FALSE(resolver.isReelLink(QStringLiteral("https://www.facebook.com/1/videos/123/")));
    EXPECT_EQ(resolver.storedObjectId(QStringLiteral("https://www.facebook.com/1/videos/123/")), QStringLiteral("123"));
}
