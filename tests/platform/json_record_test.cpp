/*
 * Tests JsonRecord, which parses a JSON object and reads its members by key and type. A missing,
 * null or mistyped member throws JsonDecodingError, whose message names the member path but never
 * its value.
 */
#include "platform/json/json_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vellomar;
using ::testing::HasSubstr;

TEST(JsonRecord, ReadsMembersByTypeAndKey) {
    const JsonRecord record = JsonRecord::parse(
        R"({"text":"a","number":9007199254740993,"none":null,"nested":{"list":[{"n":1},{"n":2}]},"extra":true})");
    EXPECT_EQ(record.string(QStringLiteral("text")), QStringLiteral("a"));
    EXPECT_EQ(record.integer(QStringLiteral("number")), 9007199254740993LL);
    // For optional reads, a null member reads as absent, just like a missing key.
    EXPECT_EQ(record.optionalString(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(record.optionalInteger(QStringLiteral("absent")), std::nullopt);
    const auto list = record.object(QStringLiteral("nested")).objects(QStringLiteral("list"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].integer(QStringLiteral("n")), 2);
}

TEST(JsonRecord, RefusesWhatDoesNotFitAndNamesOnlyTheMember) {
    const QByteArray body = R"({"secret":"s3cr3t-value","fraction":1.5,"list":[{"n":1},"x"],"empty":null})";
    const JsonRecord record = JsonRecord::parse(body);
    // Each case pairs a read with text its error message must contain. A bad element of a list is
    // named by its index, as list[1].
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { record.string(QStringLiteral("missing")); }, "\"missing\""},
        {[&] { record.integer(QStringLiteral("secret")); }, "\"secret\""},
        {[&] { record.optionalString(QStringLiteral("fraction")); }, "\"fraction\""},
        {[&] { record.integer(QStringLiteral("fraction")); }, "whole number"},
        {[&] { record.objects(QStringLiteral("list")); }, "\"list[1]\""},
        {[&] { record.string(QStringLiteral("empty")); }, "\"empty\""},
    };
    for (const auto& [read, expected] : cases) {
        try {
            read();
            ADD_FAILURE() << "no error for " << expected;
        } catch (const JsonDecodingError& error) {
            EXPECT_THAT(error.what(), HasSubstr(expected));
            // No message may contain the stored value, not even for a member whose type was wrong.
            EXPECT_THAT(error.what(), ::testing::Not(HasSubstr("s3cr3t")));
        }
    }
    // A top-level array and truncated text are both refused.
    EXPECT_THROW(JsonRecord::parse("[1]"), JsonDecodingError);
    EXPECT_THROW(JsonRecord::parse("{\"a\":"), JsonDecodingError);
}
