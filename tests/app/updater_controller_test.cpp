/*
 * Tests the update checker against a local fake server and the notice that presents its results.
 * Each check is judged by which of three signals fires (updateAvailable, upToDate or checkFailed)
 * and how many feed requests reach the server. The fixture builds the server before the controller
 * because the controller's feed address comes from the server. The spies are set up after the
 * controller because they watch it. The version helpers and the notice's release button are tested
 * separately, with signals emitted by hand.
 */
#include "app/update_notice.h"
#include "core/fake_backends.h"
#include "core/updater/release_feed.h"
#include "core/updater/updater_controller.h"
#include "fakes/fake_server.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

const QString current = QStringLiteral("1.4.0");

// Member order matters: the server is built before the controller that reads its address, and the
// spies after the controller they watch.
struct UpdaterFixture {
    // Tests that need repeated automatic checks pass a short interval, such as 20 ms.
    explicit UpdaterFixture(std::chrono::milliseconds interval = std::chrono::hours(24))
        : updater(QUrl(QString::fromUtf8(server.url("/feed.json"))), current, options(interval)) {}

    static UpdaterController::Options options(std::chrono::milliseconds interval) {
        UpdaterController::Options result;
        result.interval = interval;
        return result;
    }

    void feed(const std::string& body) { server.reply("GET", "/feed.json", FakeReply::json(body)); }

    // Runs the user's check to its end.
    void check() {
        updater.checkForUpdates();
        // While a check is in flight, canCheckForUpdates stays false, so waiting for it to turn
        // true again means the check has ended.
        EXPECT_FALSE(updater.canCheckForUpdates()) << "a running check blocks another";
        EXPECT_TRUE(processEventsUntil([&] { return updater.canCheckForUpdates(); }));
    }

    FakeServer server;
    UpdaterController updater;
    QSignalSpy available{&updater, &UpdaterController::updateAvailable};
    // The trailing underscore avoids a clash with the namespace-level version string `current`.
    QSignalSpy current_{&updater, &UpdaterController::upToDate};
    QSignalSpy failed{&updater, &UpdaterController::checkFailed};
};

}  // namespace

TEST(UpdaterController, TellsOfANewerReleaseOnlyWhenTheFeedIsSoundAndItsPageHttps) {
    struct Case {
        const char* name;
        FakeReply reply;
        bool newer;
        bool upToDate;
    };
    // Against 1.4.0, "1.10.0" is newer because parts compare as numbers, and "1.4" counts as
    // equal. A bad body, a version with letters, or a non-https page is a failure, just like a
    // 500.
    const std::vector<Case> cases = {
        {"newer",
         FakeReply::json(R"({"version":"1.10.0","releasePage":"https://example.org/r/1.10","notes":"Faster."})"), true,
         false},
        {"same", FakeReply::json(R"({"version":"1.4","releasePage":"https://example.org/r/1.4"})"), false, true},
        {"older", FakeReply::json(R"({"version":"1.3.9","releasePage":"https://example.org/r/1.3.9"})"), false, true},
        {"malformed", FakeReply::malformedJson(), false, false},
        {"not a version", FakeReply::json(R"({"version":"1.5-beta","releasePage":"https://example.org/r"})"), false,
         false},
        {"plain-http page", FakeReply::json(R"({"version":"9.0.0","releasePage":"http://example.org/r/9"})"), false,
         false},
        {"page of another kind", FakeReply::json(R"({"version":"9.0.0","releasePage":"file:///tmp/x"})"), false, false},
        {"server error", FakeReply::error(500), false, false},
    };
    for (const Case& c : cases) {
        UpdaterFixture fixture;
        fixture.server.reply("GET", "/feed.json", c.reply);
        fixture.check();
        // ASSERT rather than EXPECT, so that first() below never runs on an empty spy.
        ASSERT_EQ(fixture.available.size(), c.newer ? 1 : 0) << c.name;
        EXPECT_EQ(fixture.current_.size(), c.upToDate ? 1 : 0) << c.name;
        EXPECT_EQ(fixture.failed.size(), (c.newer || c.upToDate) ? 0 : 1) << c.name;
        if (c.newer) {
            const auto release = fixture.available.first().at(0).value<UpdateRelease>();
            EXPECT_EQ(release,
                      (UpdateRelease{QStringLiteral("1.10.0"), QUrl(QStringLiteral("https://example.org/r/1.10")),
                                     QStringLiteral("Faster.")}));
            // The second signal argument is true for checkForUpdates, the user's check, and false
            // for automatic checks.
            EXPECT_TRUE(fixture.available.first().at(1).toBool()) << "user-initiated";
        }
        // Every outcome, including a server error, costs exactly one request: there is no retry.
        EXPECT_EQ(fixture.server.requests("GET", "/feed.json").size(), 1u) << c.name;
    }
}

TEST(UpdaterController, OnlyAnHttpsFeedOrALoopbackTestFeedIsRead) {
    const std::vector<std::pair<const char*, bool>> feeds = {
        {"", false},
        {"http://updates.example.org/feed.json", false},
        {"ftp://updates.example.org/feed.json", false},
        {"https:///feed.json", false},
        {"https://updates.example.org/feed.json", true},
        {"http://127.0.0.1:8080/feed.json", true},
    };
    for (const auto& [feed, acceptable] : feeds) {
        UpdaterController updater{QUrl(QString::fromUtf8(feed)), current};
        EXPECT_EQ(updater.isConfigured(), acceptable) << feed;
        EXPECT_EQ(updater.canCheckForUpdates(), acceptable) << feed;
    }
    FakeServer server;
    UpdaterController off{QUrl(), current};
    off.startAutomaticChecks();
    off.checkForUpdates();
    // Gives any queued work 30 ms to run before checking that nothing was requested.
    processEventsFor(30);
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdaterController, ChecksAtStartAndEveryIntervalNamingEachVersionOnceAndFailingQuietly) {
    UpdaterFixture fixture(std::chrono::milliseconds(20));
    // The first automatic check fails with a 503, and the second reply offers 2.0.
    fixture.server.replySequence(
        "GET", "/feed.json",
        {FakeReply::error(503), FakeReply::json(R"({"version":"2.0","releasePage":"https://example.org/2"})")});
    fixture.updater.startAutomaticChecks();
    EXPECT_TRUE(processEventsUntil([&] { return fixture.server.requests().size() >= 4; }));
    ASSERT_GE(fixture.failed.size(), 1);
    EXPECT_FALSE(fixture.failed.first().at(1).toBool()) << "an automatic failure is marked as such";
    // Although at least four requests run, 2.0 is announced only once.
    EXPECT_EQ(fixture.available.size(), 1) << "the same newer version is named once per run";
    EXPECT_EQ(fixture.current_.size(), 0);

    // The user's own check names it again.
    EXPECT_TRUE(processEventsUntil([&] { return fixture.updater.canCheckForUpdates(); }));
    fixture.check();
    EXPECT_EQ(fixture.available.size(), 2);
}

TEST(ReleaseFeed, ComparesDottedVersionsNumerically) {
    using release_feed::compareVersions;
    // 1.10 beats 1.9 numerically, and missing parts count as zero, so "1.0" equals "1".
    EXPECT_GT(compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("1.0"), QStringLiteral("1")), 0);
    EXPECT_GT(compareVersions(QStringLiteral("2"), QStringLiteral("1.99.99")), 0);
    EXPECT_LT(compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.1.1")), 0);
    EXPECT_FALSE(release_feed::isVersion(QStringLiteral("1..2")));
    // An empty part and a twenty-digit part are both refused.
    EXPECT_FALSE(release_feed::isVersion(QStringLiteral("99999999999999999999")));
}

TEST(UpdateNotice, TheReleaseButtonOpensOnlyTheReleasePage) {
    UpdaterController updater{QUrl(QStringLiteral("https://updates.example.org/feed.json")), current};
    QList<QUrl> opened;
    // The opener records the URLs instead of opening them. The parent provider returns nullptr, so
    // the box has no parent.
    UpdateNotice notice(
        updater, current,
        [&](const QUrl& url) {
            opened.append(url);
            return true;
        },
        [] { return nullptr; });

    Q_EMIT updater.checkFailed(QStringLiteral("The update server could not be reached."), false);
    EXPECT_EQ(notice.current(), nullptr) << "automatic failures stay silent";

    const QUrl page(QStringLiteral("https://example.org/r/2.0"));
    // Unlike a failure, an automatic update-available does show a box. The notes go into the
    // detailed text exactly as given.
    Q_EMIT updater.updateAvailable(UpdateRelease{QStringLiteral("2.0"), page, QStringLiteral("<b>notes</b>")}, false);
    QMessageBox* box = notice.current();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Vellomar 2.0 is available — you have 1.4.0.")));
    EXPECT_EQ(box->detailedText(), QStringLiteral("<b>notes</b>"));
    auto* view = box->findChild<QPushButton*>(QStringLiteral("view_release"));
    ASSERT_NE(view, nullptr);
    // Nothing is opened until the button is clicked, and then only the release page is opened.
    EXPECT_TRUE(opened.isEmpty());
    view->click();
    EXPECT_EQ(opened, QList<QUrl>{page});
}
