/*
 * Unit tests for four relay pieces that need no server: parsing an HTTP Range header against a
 * file size, escaping request text for log lines, comparing a bearer token, and reading the
 * relay's command line and token. Each test walks a table of rows through one call. It checks only
 * the fields that the row's expected outcome makes meaningful, and it labels each failure with the
 * row's input.
 */
#include "relay/byte_range.h"
#include "relay/constant_time.h"
#include "relay/log_text.h"
#include "relay/relay_command_line.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(ByteRange, ServesOneRangeClampedToTheFile) {
    using K = ByteRange::Kind;
    // An empty header stands for a request without Range. Two clamps worked through: a suffix of
    // 500 on a 100-byte file gives first 0 and length 100, and 50-5000 gives bytes 50 to 99,
    // length 50. Several ranges, another unit, a reversed range or letters fall back to the whole
    // file. A start at or past the end, an empty suffix, any range of an empty file, or a start
    // too large for 64 bits is unsatisfiable.
    const struct {
        const char* header;
        std::int64_t size;
        K kind;
        std::int64_t first;
        std::int64_t length;
    } rows[] = {
        {"", 100, K::whole, 0, 0},
        {"bytes=0-9", 100, K::partial, 0, 10},
        {"bytes=90-", 100, K::partial, 90, 10},
        {"bytes=-10", 100, K::partial, 90, 10},
        {"bytes=-500", 100, K::partial, 0, 100},
        {"bytes=50-5000", 100, K::partial, 50, 50},
        {"Bytes= 1-1 ", 100, K::partial, 1, 1},
        {"bytes=100-", 100, K::unsatisfiable, 0, 0},
        {"bytes=-0", 100, K::unsatisfiable, 0, 0},
        {"bytes=0-", 0, K::unsatisfiable, 0, 0},
        {"bytes=0-1,5-6", 100, K::whole, 0, 0},
        {"items=0-5", 100, K::whole, 0, 0},
        {"bytes=5-2", 100, K::whole, 0, 0},
        {"bytes=a-b", 100, K::whole, 0, 0},
        {"bytes=99999999999999999999999-", 100, K::unsatisfiable, 0, 0},
    };
    for (const auto& row : rows) {
        const ByteRange range = ByteRange::parse(row.header, row.size);
        EXPECT_EQ(range.kind, row.kind) << row.header;
        // first and length are compared only for partial rows, because whole and unsatisfiable
        // results carry no range to check.
        if (row.kind == K::partial) {
            EXPECT_EQ(range.first, row.first) << row.header;
            EXPECT_EQ(range.length, row.length) << row.header;
        }
    }
}

TEST(EscapedForLog, ShowsEveryByteButPrintableAsciiAsItsCode) {
    // Every byte outside printable ASCII, and the space as well, becomes \xNN with lowercase hex,
    // and a backslash is doubled so that an escaped byte cannot be confused with a literal
    // backslash-x. A forged CR LF therefore stays on one log line, and multibyte characters appear
    // byte by byte. The last row gives an explicit length of 2 so that the NUL byte is kept rather
    // than ending the literal.
    const struct {
        std::string_view text;
        std::string_view logged;
    } rows[] = {
        {"/upload/part", "/upload/part"},
        {"/a\r\nGET /forged 200", "/a\\x0d\\x0aGET\\x20/forged\\x20200"},
        {"/\x1b[31mred\x7f", "/\\x1b[31mred\\x7f"},
        {"/\xe2\x80\xae"
         "gpj.exe",
         "/\\xe2\\x80\\xaegpj.exe"},
        {"/zero\xe2\x80\x8bwidth\\", "/zero\\xe2\\x80\\x8bwidth\\\\"},
        {std::string_view("/\0", 2), "/\\x00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(escapedForLog(row.text), row.logged) << row.logged;
    }
}

// Only identical texts match. A one-character change, a prefix, a longer text, an empty text and a
// case change all fail, while two empty texts match.
TEST(ConstantTimeEquals, MatchesOnlyTheWholeText) {
    EXPECT_TRUE(constantTimeEquals("Bearer abc", "Bearer abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    for (const char* given : {"Bearer abd", "Bearer ab", "Bearer abcd", "", "bearer abc"}) {
        EXPECT_FALSE(constantTimeEquals(given, "Bearer abc")) << given;
    }
}

TEST(RelayCommandLine, ReadsOptionsAndRefusesAMissingOrWeakToken) {
    QTemporaryDir folder;
    // A 64-character token passes as strong, while the weak-token environment below uses "short"
    // and must be refused.
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    const QString tokenFile = folder.filePath(QStringLiteral("token"));
    {
        // The inner scope closes the QFile so the token is on disk before parse reads it. The
        // trailing newline must be dropped, since each run row compares config.token with the bare
        // token. The file is made readable by others, which the last checks show yields one
        // warning.
        QFile file(tokenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(token.toUtf8() + "\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    QProcessEnvironment withToken;
    withToken.insert(QStringLiteral("VELLOMAR_RELAY_TOKEN"), token);
    QProcessEnvironment weakToken;
    weakToken.insert(QStringLiteral("VELLOMAR_RELAY_TOKEN"), QStringLiteral("short"));
    const QString storage = folder.filePath(QStringLiteral("store"));
    using O = RelayCommandLine::Outcome;

    const struct {
        QStringList arguments;
        QProcessEnvironment environment;
        O outcome;
        std::string host;
        int port;
        std::string publicUrl;
        long long uploadExpiryMinutes = 60;
        long long fileExpiryHours = 24;
        std::size_t maxOpenUploads = 64;
    } rows[] = {
        {{"--help"}, {}, O::help, "", 0, ""},
        {{"--storage", storage}, withToken, O::run, "127.0.0.1", 8787, ""},
        {{"--storage", storage, "--listen", "[::1]:9000", "--public-url", "https://relay.example.com"},
         withToken,
         O::run,
         "::1",
         9000,
         "https://relay.example.com"},
        {{"--storage", storage, "--token-file", tokenFile, "--listen", "0.0.0.0:0"}, {}, O::run, "0.0.0.0", 0, ""},
        {{"--storage", storage, "--upload-expiry", "5", "--file-expiry", "2"},
         withToken,
         O::run,
         "127.0.0.1",
         8787,
         "",
         5,
         2},
        {{"--storage", storage, "--max-open-uploads", "5"}, withToken, O::run, "127.0.0.1", 8787, "", 60, 24, 5},
        {{"--storage", storage, "--upload-expiry", "0"}, withToken, O::error, "", 0, ""},
        {{"--storage", storage, "--max-open-uploads", "0"}, withToken, O::error, "", 0, ""},
        {{"--storage", storage, "--file-expiry", "x"}, withToken, O::error, "", 0, ""},
        {{"--storage", storage, "--max-connections", "-3"}, withToken, O::error, "", 0, ""},
        {{}, withToken, O::error, "", 0, ""},
        {{"--storage", storage, "--listen", "8787"}, withToken, O::error, "", 0, ""},
        {{"--storage", storage, "--public-url", "ftp://relay.example.com"}, withToken, O::error, "", 0, ""},
        {{"--storage", storage}, {}, O::error, "", 0, ""},
        {{"--storage", storage}, weakToken, O::error, "", 0, ""},
        {{"--storage", storage, "--token-file", folder.filePath(QStringLiteral("missing"))},
         withToken,
         O::error,
         "",
         0,
         ""},
    };
    for (const auto& row : rows) {
        // The program name is prepended as the first element, as in a process's own argument list.
        const auto line =
            RelayCommandLine::parse(QStringList{QStringLiteral("vellomar-relay")} + row.arguments, row.environment);
        const std::string label = row.arguments.join(' ').toStdString();
        // ASSERT ends the test at the first unexpected outcome, so no config is read from a
        // wrongly classified parse; the parser's message is printed to show why.
        ASSERT_EQ(line.outcome, row.outcome) << label << ": " << line.message.toStdString();
        if (row.outcome == O::run) {
            EXPECT_EQ(line.config.host, row.host) << label;
            EXPECT_EQ(line.config.port, row.port) << label;
            EXPECT_EQ(line.config.publicUrl, row.publicUrl) << label;
            EXPECT_EQ(line.config.token, token.toStdString()) << label;
            EXPECT_EQ(line.config.uploadExpiry, std::chrono::minutes(row.uploadExpiryMinutes)) << label;
            EXPECT_EQ(line.config.fileExpiry, std::chrono::hours(row.fileExpiryHours)) << label;
            EXPECT_EQ(line.config.maxOpenUploads, row.maxOpenUploads) << label;
        }
    }
    // The help text must name every option, the token variable and HTTPS.
    const auto help = RelayCommandLine::parse({QStringLiteral("vellomar-relay"), QStringLiteral("--help")}, {});
    for (const char* word :
         {"--listen", "--storage", "--public-url", "--token-file", "--upload-expiry", "--file-expiry",
          "--max-connections", "--max-open-uploads", "VELLOMAR_RELAY_TOKEN", "HTTPS"}) {
        EXPECT_TRUE(help.message.contains(QLatin1String(word))) << word;
    }
    const auto fromFile = RelayCommandLine::parse({QStringLiteral("vellomar-relay"), QStringLiteral("--storage"),
                                                   storage, QStringLiteral("--token-file"), tokenFile},
                                                  {});
    // The token file readable by others gives exactly one warning, and that warning must not echo
    // the token.
    EXPECT_EQ(fromFile.warnings.size(), 1);
    EXPECT_FALSE(fromFile.warnings.join(' ').contains(token));
}
