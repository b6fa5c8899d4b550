#include "fakes/permission_checks.h"
#include "stores/drafts_store.h"
#include "stores/store_test_support.h"
#include "stores/upload_analytics_store.h"
#include "window/draft_list_model.h"
#include "window/history_list_model.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

// Each insert, remove, change and reset of a model, in order: "+first..last", "-first..last",
// "~first..last", "reset".
struct RowSpy {
    explicit RowSpy(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex&, int first, int last) { note('+', first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                         [this](const QModelIndex&, int first, int last) { note('-', first, last); });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged, &context,
            [this](const QModelIndex& first, const QModelIndex& last) { note('~', first.row(), last.row()); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context,
                         [this] { changes.append(QStringLiteral("reset")); });
    }

    void note(char sign, int first, int last) {
        changes.append(QStringLiteral("%1%2..%3").arg(QLatin1Char(sign)).arg(first).arg(last));
    }

    QObject context;
    QStringList changes;
};

// Counts the rows whose batch is not the one their key names, read each time the views hear
// that rows came, went or changed, as a card built then would read them.
struct RecordCheck {
    explicit RecordCheck(HistoryListModel& model) {
        const auto check = [this, &model] {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.event(row).id != model.key(row)) ++wrong;
            }
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context, check);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, check);
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context, check);
    }

    QObject context;
    int wrong = 0;
};

TEST(ListModelsTest, HistoryRowsFollowTheStoreByInsertsAndRemoves) {
    UploadAnalyticsStore store{UploadAnalyticsStore::Dependencies{}};
    HistoryListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RowSpy spy(model);
    const RecordCheck check(model);

    const QStringList titles{"A", "B", "C"};
    for (const QString& title : titles) {
        UploadEvent batch = event({"youtube"});
        batch.videoTitle = title;
        EXPECT_EQ(store.record(batch), std::nullopt);
    }
    EXPECT_EQ(spy.changes, (QStringList{"+0..0", "+0..0", "+0..0"}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.event(0).videoTitle, QStringLiteral("C"));
    EXPECT_EQ(model.event(2).videoTitle, QStringLiteral("A"));

    // An open card stays with its batch when a new one lands above it.
    model.setExpanded(1, true);
    spy.changes.clear();
    EXPECT_EQ(store.record(event({"instagram"})), std::nullopt);
    EXPECT_EQ(spy.changes, QStringList{"+0..0"});
    EXPECT_EQ(model.event(2).videoTitle, QStringLiteral("B"));
    EXPECT_TRUE(model.isExpanded(2));
    EXPECT_FALSE(model.isExpanded(1));

    spy.changes.clear();
    EXPECT_EQ(store.deleteAll(), std::nullopt);
    EXPECT_EQ(spy.changes, QStringList{"-0..3"});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(store.record(event({"youtube"})), std::nullopt);
    EXPECT_FALSE(model.isExpanded(0));
    EXPECT_EQ(check.wrong, 0);
}

TEST(ListModelsTest, HistoryReadAgainReportsItsKeptRowsChangedAndShowsWhatTheTableHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadAnalyticsStore::Dependencies onFile;
    onFile.folder = dir.path();
    UploadAnalyticsStore store{onFile};
    for (const QString& title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        UploadEvent batch = event({"youtube"});
        batch.videoTitle = title;
        ASSERT_EQ(store.record(batch), std::nullopt);
    }
    HistoryListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setExpanded(0, true);
    RowSpy spy(model);
    const RecordCheck check(model);

    // Another writer renamed A, removed B and added X; a write that fails reads the table again.
    const QString file = dir.filePath(QStringLiteral("upload_analytics.sqlite"));
    executeOnFile(file, {"UPDATE upload_events SET videoTitle = 'A2' WHERE videoTitle = 'A'",
                         "DELETE FROM upload_events WHERE videoTitle = 'B'",
                         "INSERT INTO upload_events (date, platforms, videoTitle) "
                         "SELECT date, platforms, 'X' FROM upload_events WHERE videoTitle = 'C'"});
    {
        const PermissionChecks asAUser;
        cause(FileTrouble::readOnlyFolder, file, QStringLiteral("upload_events"));
        EXPECT_TRUE(store.record(event({"linkedin"})));
        mend(file);
    }
    // C moves below X and stays open; A, kept, is reported changed and shows its new title.
    EXPECT_EQ(spy.changes, (QStringList{"-0..1", "+0..1", "~2..2"}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.event(0).videoTitle, QStringLiteral("X"));
    EXPECT_TRUE(model.isExpanded(1));
    EXPECT_EQ(model.event(2).videoTitle, QStringLiteral("A2"));
    EXPECT_EQ(check.wrong, 0);
}

TEST(ListModelsTest, DraftRowsFollowTheStoreAndKeepTheirStateWhenTheyMove) {
    DraftsStore drafts{QString()};
    QList<qint64> ids;
    for (int day = 1; day <= 4; ++day) {
        Draft draft;
        draft.title = QString::number(day);
        draft.date = QDateTime(QDate(2026, 5, day), QTime(9, 0), Qt::UTC);
        ids.append(*drafts.save(draft));
    }
    DraftListModel model(drafts);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RowSpy spy(model);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.draft(0).title, QStringLiteral("4"));

    EXPECT_EQ(drafts.remove(ids.at(2)), std::nullopt);
    EXPECT_EQ(spy.changes, QStringList{"-1..1"});

    // Saved again, the oldest draft moves to the top and stays open.
    model.setExpanded(2, true);
    spy.changes.clear();
    Draft moved = model.draft(2);
    moved.date = QDateTime(QDate(2026, 5, 9), QTime(9, 0), Qt::UTC);
    EXPECT_TRUE(drafts.save(moved));
    EXPECT_EQ(spy.changes, (QStringList{"-0..2", "+0..2"}));
    EXPECT_EQ(model.draft(0).id, ids.at(0));
    EXPECT_TRUE(model.isExpanded(0));

    // A draft saved again in its place is the one row reported changed, and it shows the new text.
    spy.changes.clear();
    Draft edited = model.draft(1);
    edited.title = QStringLiteral("edited");
    EXPECT_TRUE(drafts.save(edited));
    EXPECT_EQ(spy.changes, QStringList{"~1..1"});
    EXPECT_EQ(model.draft(1).title, QStringLiteral("edited"));
    EXPECT_TRUE(model.isExpanded(0));
}

}  // namespace
}  // namespace vellomar::testing
