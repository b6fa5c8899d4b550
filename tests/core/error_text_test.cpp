/*
 * Checks how sanitisedUploadError picks the sentence shown to the user. Each NetworkError kind
 * maps to one of three fixed sentences or to the fallback. A DescribedError keeps its own text,
 * even empty text, and falls back only when it has none. Any other exception, passed directly or
 * as an exception_ptr, gives the fallback unchanged.
 */
#include "core/described_error.h"
#include "core/error_text.h"
#include "platform/http/network_error.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vellomar;

namespace {
const QString fallback = QStringLiteral("fallback sentence");
const QString noInternet = QStringLiteral("No internet connection \u2014 check your network and try again.");
const QString timedOut = QStringLiteral("Request timed out \u2014 check your connection and try again.");
const QString unreachable = QStringLiteral("Could not reach the server \u2014 check your internet connection.");
}  // namespace

TEST(SanitisedUploadError, MapsEveryNetworkKind) {
    using K = NetworkError::Kind;
    // The cancelled, tls and other kinds get the caller's fallback rather than a network sentence.
    const std::pair<K, QString> cases[] = {
        {K::notConnected, noInternet},
        {K::connectionLost, noInternet},
        {K::timedOut, timedOut},
        {K::cannotFindHost, unreachable},
        {K::cannotConnect, unreachable},
        {K::cancelled, fallback},
        {K::tls, fallback},
        {K::other, fallback},
    };
    for (const auto& [kind, expected] : cases) {
        EXPECT_EQ(sanitisedUploadError(NetworkError(kind, "detail"), fallback), expected)
            << networkErrorKindName(kind).toStdString();
    }
}

TEST(SanitisedUploadError, OwnErrorsKeepTheirTextEvenWhenEmpty) {
    EXPECT_EQ(sanitisedUploadError(DescribedError(QStringLiteral("Relay said no")), fallback),
              QStringLiteral("Relay said no"));
    // Empty text is returned as is; only a missing text (nullopt) falls back to the caller's
    // sentence.
    EXPECT_EQ(sanitisedUploadError(DescribedError(QString()), fallback), QString());
    EXPECT_EQ(sanitisedUploadError(DescribedError(std::nullopt), fallback), fallback);
}

TEST(SanitisedUploadError, AnythingElseGivesTheFallbackUnchanged) {
    const std::filesystem::filesystem_error fileError("copy", std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(sanitisedUploadError(fileError, fallback), fallback);
    EXPECT_EQ(sanitisedUploadError(std::runtime_error("parse"), QString()), QString());
    // The exception_ptr is looked into, so a wrapped NetworkError still gets its kind's sentence.
    EXPECT_EQ(sanitisedUploadError(std::make_exception_ptr(NetworkError(NetworkError::Kind::timedOut, "")), fallback),
              timedOut);
    EXPECT_EQ(sanitisedUploadError(std::make_exception_ptr(42), fallback), fallback);
}
