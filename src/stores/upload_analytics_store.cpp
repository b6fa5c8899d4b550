#include "stores/upload_analytics_store.h"

#include "platform/sqlite/sqlite_error.h"
#include "stores/facebook_link_repair.h"
#include "stores/legacy_history_import.h"
#include "stores/store_database.h"
#include "stores/upload_event_table.h"

#include <QMetaObject>

namespace vellomar {
namespace {

UploadAnalyticsStore* sharedInstance = nullptr;

QList<UploadEvent> readAll(SqliteDatabase& database) {
    try {
        return database.read([](SqliteConnection& connection) { return UploadEventTable::records().fetchAll(connection); });
    } catch (const SqliteError&) {
        return {};
    }
}

}  // namespace

UploadAnalyticsStore::UploadAnalyticsStore(Dependencies dependencies, QObject* parent)
    : UploadAnalyticsStore(std::move(dependencies), StoreOpening::now, parent) {}

UploadAnalyticsStore::UploadAnalyticsStore(Dependencies dependencies, StoreOpening opening, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
    if (opening == StoreOpening::now) {
        open();
    }
}

void UploadAnalyticsStore::open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    StoreDatabase::Opened opened =
        StoreDatabase::open(dependencies_.folder, UploadEventTable::fileName, UploadEventTable::migrator());
    database_ = std::move(opened.database);
    onFile_ = opened.onFile;
    if (database_ && dependencies_.preferences) {
        LegacyHistoryImport::run(*dependencies_.preferences, *database_, onFile_);
    }
    reload();
    repairLegacyFacebookPermalinks();
}

UploadAnalyticsStore::~UploadAnalyticsStore() {
    repairWorker_.request_stop();
    waitForRepairWorker();
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

UploadAnalyticsStore& UploadAnalyticsStore::shared() {
    if (!sharedInstance) {
        sharedInstance = new UploadAnalyticsStore(
            {StoreDatabase::defaultFolder(), &Preferences::shared(), &KeychainManager::shared(), nullptr});
    }
    return *sharedInstance;
}

void UploadAnalyticsStore::setShared(UploadAnalyticsStore* store) {
    sharedInstance = store;
}

void UploadAnalyticsStore::record(const UploadEvent& event) {
    open();
    if (database_) {
        UploadEvent row = event;
        row.id.reset();
        try {
            database_->write([&row](SqliteConnection& connection) { UploadEventTable::records().insert(connection, row); });
        } catch (const SqliteError&) {
            // Dropped: the re-read shows what the table holds.
        }
    }
    reload();
}

void UploadAnalyticsStore::deleteAll() {
    open();
    if (database_) {
        try {
            database_->write([](SqliteConnection& connection) { UploadEventTable::records().removeAll(connection); });
        } catch (const SqliteError&) {
            // Dropped: the re-read brings back the rows that remain.
        }
    }
    reload();
}

void UploadAnalyticsStore::repairLegacyFacebookPermalinks() {
    open();
    if (repairRunning_ || !database_ || !dependencies_.keychain || !dependencies_.reelLinks) {
        return;
    }
    const std::optional<QString> pageToken = dependencies_.keychain->load(KeychainKey::fbPageToken);
    if (!pageToken) {
        return;
    }
    const std::optional<QString> pageId = dependencies_.keychain->load(KeychainKey::fbPageId);

    repairRunning_ = true;
    waitForRepairWorker();
    repairWorker_ = std::jthread([this, database = database_, resolver = dependencies_.reelLinks, token = *pageToken,
                                  pageId, events = events_, startGeneration = generation_](std::stop_token stop) {
        const QList<LinkCorrection> corrections =
            FacebookLinkRepair::findCorrections(events, *resolver, token, pageId, stop);
        std::optional<QList<UploadEvent>> reread;
        if (!corrections.isEmpty() && !stop.stop_requested()) {
            try {
                database->write([&corrections](SqliteConnection& connection) {
                    FacebookLinkRepair::apply(connection, corrections);
                });
            } catch (const SqliteError&) {
                // Rolled back whole; the re-read below still runs.
            }
            reread = readAll(*database);
        }
        QMetaObject::invokeMethod(
            this, [this, startGeneration, reread = std::move(reread)]() mutable {
                finishRepair(startGeneration, std::move(reread));
            },
            Qt::QueuedConnection);
    });
}

void UploadAnalyticsStore::waitForRepairWorker() {
    if (repairWorker_.joinable()) {
        repairWorker_.join();
    }
}

void UploadAnalyticsStore::finishRepair(quint64 startGeneration, std::optional<QList<UploadEvent>> reread) {
    repairRunning_ = false;
    if (reread) {
        // A list assigned since the run began may be newer than this read (a
        // recorded batch, a clear): then only a fresh read is sure to be current.
        if (startGeneration == generation_) {
            assignEvents(std::move(*reread));
        } else {
            reload();
        }
    }
    Q_EMIT repairFinished();
}

const UploadStatistics& UploadAnalyticsStore::statistics() const {
    if (statistics_) {
        const StatisticsCalendar& calendar = dependencies_.calendar;
        const QDateTime now = calendar.now ? calendar.now() : QDateTime::currentDateTimeUtc();
        if (calendar.startOfWeek(now) != statistics_->weekStart || calendar.startOfMonth(now) != statistics_->monthStart) {
            statistics_.reset();
        }
    }
    if (!statistics_) {
        statistics_ = UploadStatistics::compute(events_, dependencies_.calendar);
    }
    return *statistics_;
}

QList<UploadEvent> UploadAnalyticsStore::fetchAll() {
    return database_ ? readAll(*database_) : QList<UploadEvent>();
}

void UploadAnalyticsStore::assignEvents(QList<UploadEvent> events) {
    events_ = std::move(events);
    ++generation_;
    statistics_.reset();
    Q_EMIT eventsChanged();
}

void UploadAnalyticsStore::reload() {
    assignEvents(fetchAll());
}

}  // namespace vellomar
