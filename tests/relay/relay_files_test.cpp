/*
 * Tests the relay's upload path end to end and its storage's expiry on its own. A Transfer begins
 * one upload over HTTP with the token, then sends its parts, completes or aborts it and fetches
 * the file, and the tests compare the fetched bytes with patterned content. The relay is set to
 * 16-byte parts read 5 bytes at a time, so even small files span several parts and each part
 * several reads. The storage test builds a RelayStorage on a plain folder with a clock it moves by
 * hand, to check which uploads and files a sweep removes and which leftovers construction removes.
 */
#include "relay/relay_storage.h"
#include "relay_token_headers.h"
#include "running_relay.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>

using namespace vellomar;
using vellomar::testing::RunningRelay;
using vellomar::testing::withToken;

namespace {

// Used both for the relay's part size in smallParts and for slicing content in Transfer::put, so
// the two always agree.
constexpr int partBytes = 16;

// The result must hold a response, since it is dereferenced; a body that is not a JSON object
// gives an empty object.
QJsonObject jsonOf(const httplib::Result& result) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
}

// Deterministic bytes that vary with position and seed, so a part placed at the wrong offset or
// taken from another upload changes the file. Example: i = 8, seed 0 gives 8*31 + 0 + 1 = 249, the
// byte 0xf9.
std::string patterned(int size, int seed = 0) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 31 + seed + i / 7) & 0xff);
    return bytes;
}

// One upload through the relay's HTTP interface, with 16-byte parts.
class Transfer {
public:
    // The upload begins here, so key and uploadId are known before any put, complete, abort or
    // fetch; they stay empty if the answer lacks them.
    explicit Transfer(const RunningRelay& relay) : client_("127.0.0.1", relay.server().port()) {
        const QJsonObject started = jsonOf(client_.Post(
            "/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})", "application/json"));
        key = started.value(QStringLiteral("key")).toString().toStdString();
        uploadId = started.value(QStringLiteral("uploadId")).toString().toStdString();
    }

    // The part's slice of `content`, or other bytes of that length; the etag ("" when refused).
    std::string put(int number, const std::string& content, const std::string& bytes = {}) {
        // Part n is bytes (n-1)*16 onward, at most 16 of them; substr clips the last part, so for
        // 37 bytes part 3 is bytes 32 to 36, five bytes. Non-empty `bytes` replaces the slice,
        // which is how the tests send a short or a wrong part.
        const std::string slice = !bytes.empty() ? bytes : content.substr((number - 1) * partBytes, partBytes);
        const auto result =
            client_.Put("/upload/part?key=" + key + "&uploadId=" + uploadId + "&part=" + std::to_string(number),
                        withToken, slice, "application/octet-stream");
        // A failed request or any status but 200 gives "", which the tests read as a refused part.
        return result && result->status == 200 ? jsonOf(result).value(QStringLiteral("etag")).toString().toStdString()
                                               : std::string();
    }
    // Parts go out in the order given, each with its etag as the test chose it, so made-up or
    // stale etags can be sent; the result is dereferenced, so the relay must answer.
    int complete(const std::vector<std::pair<int, std::string>>& parts) {
        QJsonArray list;
        for (const auto& [number, etag] : parts) {
            list.append(QJsonObject{{"part", number}, {"etag", QString::fromStdString(etag)}});
        }
        const QJsonObject body{
            {"key", QString::fromStdString(key)}, {"uploadId", QString::fromStdString(uploadId)}, {"parts", list}};
        return client_
            .Post("/upload/complete", withToken, QJsonDocument(body).toJson().toStdString(), "application/json")
            ->status;
    }
    // The JSON is built by concatenation, so key and uploadId go in as the relay handed them out.
    int abort() {
        return client_
            .Post("/upload/abort", withToken, R"({"key":")" + key + R"(","uploadId":")" + uploadId + "\"}",
                  "application/json")
            ->status;
    }
    // The whole result is returned so tests can check the status as well as the body, such as 404
    // after an abort.
    httplib::Result fetch() { return client_.Get("/file/" + key); }

    std::string key;
    std::string uploadId;

private:
    httplib::Client client_;
};

// With 16-byte parts and 5-byte reads, a full part arrives as reads of 5, 5, 5 and 1 bytes.
RelayConfig smallParts() {
    RelayConfig config;
    config.partBytes = partBytes;
    config.partReadBytes = 5;  // several reads and writes per part
    return config;
}

}  // namespace

// Sizes cover one byte, an exact part, one byte past a part and a partial last part; orders cover
// ascending, shuffled, repeated and last-first uploads.
TEST(RelayFiles, AreByteIdenticalWhateverTheOrderAndRepeatsOfTheirParts) {
    RunningRelay relay(smallParts());
    const struct {
        const char* name;
        int size;
        std::vector<int> order;
    } rows[] = {
        {"one byte", 1, {1}},
        {"exactly one part", partBytes, {1}},
        {"one part and a byte", partBytes + 1, {1, 2}},
        {"several parts", 4 * partBytes + 5, {1, 2, 3, 4, 5}},
        {"out of order", 4 * partBytes + 5, {5, 3, 1, 4, 2}},
        {"a part sent twice", 3 * partBytes, {1, 2, 2, 3}},
        {"the last part first", 2 * partBytes + 3, {3, 2, 1}},
    };
    for (const auto& row : rows) {
        // Seeding with the size gives each row different bytes, so one row's parts could not
        // complete another's file.
        const std::string content = patterned(row.size, row.size);
        Transfer transfer(relay);
        std::map<int, std::string> etags;
        // The map keeps one etag per part number, the last one put, and orders them by number, so
        // complete always lists ascending parts whatever order they were sent in; for "a part sent
        // twice" part 2 is listed once, with its second etag.
        for (const int number : row.order) {
            etags[number] = transfer.put(number, content);
            ASSERT_FALSE(etags[number].empty()) << row.name << " part " << number;
        }
        std::vector<std::pair<int, std::string>> listed(etags.begin(), etags.end());
        ASSERT_EQ(transfer.complete(listed), 200) << row.name;
        const auto fetched = transfer.fetch();
        EXPECT_EQ(fetched->status, 200) << row.name;
        EXPECT_TRUE(fetched->body == content) << row.name;
    }
    // Once every row is complete, no part data is left in the parts folder.
    EXPECT_TRUE(QDir(relay.storage() + QStringLiteral("/parts")).isEmpty());
}

TEST(RelayFiles, CompleteRefusesMissingShortOrReplacedPartsAndAbortLeavesNothing) {
    RunningRelay relay(smallParts());
    // 50 bytes give four parts: three of 16 and a last of 2.
    const std::string content = patterned(3 * partBytes + 2);

    Transfer missing(relay);
    const std::string first = missing.put(1, content);
    const std::string third = missing.put(3, content);
    const std::string fourth = missing.put(4, content);
    // Without part 2 the list has a gap and is refused; listing part 2 with an etag the relay
    // never issued is refused too.
    EXPECT_EQ(missing.complete({{1, first}, {3, third}, {4, fourth}}), 400);
    EXPECT_EQ(missing.complete({{1, first}, {2, "made-up"}, {3, third}, {4, fourth}}), 400);
    // Refused, the upload stays open: the missing part still completes it.
    const std::string second = missing.put(2, content);
    EXPECT_EQ(missing.complete({{1, first}, {2, second}, {3, third}, {4, fourth}}), 200);
    EXPECT_TRUE(missing.fetch()->body == content);

    Transfer shortPart(relay);
    // "too short" is 9 bytes for part 1, which is not the last part; completion with it is
    // refused.
    const std::string shortFirst = shortPart.put(1, content, "too short");
    const std::string full = shortPart.put(2, content);
    EXPECT_EQ(shortPart.complete({{1, shortFirst}, {2, full}}), 400);

    Transfer replaced(relay);
    // Part 1 is first sent with other bytes of the right length, then again with the right ones;
    // the two etags differ and only the later one completes the upload.
    const std::string stale = replaced.put(1, content, patterned(partBytes, 99));
    const std::string fresh = replaced.put(1, content);
    EXPECT_NE(stale, fresh);
    EXPECT_EQ(replaced.complete({{1, stale}}), 400);
    EXPECT_EQ(replaced.complete({{1, fresh}}), 200);
    // Only part 1 is listed, so the file is the first 16 bytes.
    EXPECT_TRUE(replaced.fetch()->body == content.substr(0, partBytes));

    Transfer aborted(relay);
    const std::string kept = aborted.put(1, content);
    aborted.put(2, content);
    // After the abort, the upload is gone: a further part is refused, completion answers 404,
    // nothing can be fetched and the upload's folder under parts is deleted.
    EXPECT_EQ(aborted.abort(), 200);
    EXPECT_TRUE(aborted.put(3, content).empty());
    EXPECT_EQ(aborted.complete({{1, kept}}), 404);
    EXPECT_EQ(aborted.fetch()->status, 404);
    EXPECT_FALSE(QFile::exists(relay.storage() + QStringLiteral("/parts/") + QString::fromStdString(aborted.uploadId)));
}

// Plants three leftovers before the storage exists: an entry under parts with no upload behind it,
// a stored file and a .tmp beside it. Construction removes the parts entry and the .tmp and keeps
// the stored file.
TEST(RelayStorage, ExpiresQuietUploadsAndOldFilesAndRemovesCrashLeftovers) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.filePath(QStringLiteral("storage")).toStdString();
    const std::string young = "0123456789abcdef0123456789abcdef.mp4";
    std::filesystem::create_directories(root / "files");
    std::filesystem::create_directories(root / "parts");
    for (const auto& planted : {root / "parts" / "0123456789abcdef0123456789abcdef", root / "files" / young,
                                root / "files" / (young + ".fedcba9876543210fedcba9876543210.tmp")}) {
        std::ofstream(planted) << "left over";
    }

    auto now = RelayStorage::Clock::now();
    RelayStorage::Limits limits;
    limits.partBytes = 4;
    limits.uploadExpiry = std::chrono::hours(1);
    limits.fileExpiry = std::chrono::hours(24);
    // The clock reads `now` by reference, so each later `now +=` moves the storage's time without
    // real waiting.
    RelayStorage storage(root, limits, [&] { return now; });
    EXPECT_TRUE(std::filesystem::is_empty(root / "parts"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "files"), {}), 1);
    EXPECT_TRUE(storage.storedFile(young));

    // Writes exactly 4 bytes, one full part under limits.partBytes, and returns the status of the
    // open when it fails, else of the finish.
    const auto putPart = [&](const RelayStorage::Started& upload, int number, std::string* etag = nullptr) {
        std::unique_ptr<RelayStorage::PartWriter> writer;
        const auto opened = storage.openPart(upload.key, upload.uploadId, number, writer);
        if (opened.status != RelayStorage::Status::ok) return opened.status;
        EXPECT_TRUE(writer->write("abcd", 4));
        std::string ignored;
        return writer->finish(etag ? *etag : ignored).status;
    };
    RelayStorage::Started quiet;
    RelayStorage::Started busy;
    ASSERT_EQ(storage.begin("a.mp4", "video/mp4", quiet).status, RelayStorage::Status::ok);
    ASSERT_EQ(storage.begin("b.mp4", "video/mp4", busy).status, RelayStorage::Status::ok);
    // Both uploads begin at 0; busy gets a part at 50 minutes; the sweep runs at 70. Quiet has
    // seen nothing for 70 minutes, over the one-hour uploadExpiry, and is gone; busy was active 20
    // minutes before and stays, so one upload remains open.
    now += std::chrono::minutes(50);
    std::string etag;
    ASSERT_EQ(putPart(busy, 1, &etag), RelayStorage::Status::ok);
    now += std::chrono::minutes(20);
    storage.sweep();
    EXPECT_EQ(putPart(quiet, 1), RelayStorage::Status::unknown);
    EXPECT_EQ(storage.openUploads(), 1u);
    ASSERT_EQ(storage.complete(busy.key, busy.uploadId, {{1, etag}}).status, RelayStorage::Status::ok);

    // Busy completed at 70 minutes, so at 23 hours 70 minutes it is 23 hours old and kept; two
    // hours later it is 25 hours old, past the 24-hour fileExpiry, and removed along with the
    // planted file.
    now += std::chrono::hours(23);
    storage.sweep();
    EXPECT_TRUE(storage.storedFile(busy.key));
    now += std::chrono::hours(2);
    storage.sweep();
    EXPECT_FALSE(storage.storedFile(busy.key));
    EXPECT_FALSE(storage.storedFile(young));
}
