/*
 * Keeps an in-memory copy of the upload history table in step with the database on the main
 * thread, and runs a Facebook link repair on a worker thread. Every change of the list goes
 * through assignEvents or an in-place append, and both end in publishEvents, which bumps
 * generation_, drops the cached statistics and emits eventsChanged. record writes all pending
 * batches in one transaction. When listHoldsTable_ says the list mirrors the table, it reads back
 * only the new rows; otherwise it reloads. The repair hands its result back through a queued call
 * to finishRepair, which compares its start generation with the current one before trusting its
 * re-read.
 */
#include "stores/upload_analytics_store.h"

#include "platform/sqlite/sqlite_error.h"
#include "stores/facebook_link_repair.h"
#include "stores/legacy_history_import.h"
#include "stores/store_database.h"
#include "stores/upload_event_table.h"

#include <QMetaObject>

namespace vellomar {
namespace {

// Used as the read callback both on the main thread and inside the repair worker, so it touches
// nothing but the connection it is given.
QList<UploadEvent> readAll(SqliteConnection& connection) { return UploadEventTable::records().fetchAll(connection); }

}  // namespace

UploadAnalyticsStore::UploadAnalyticsStore(Dependencies dependencies, QObject* parent)
    : UploadAnalyticsStore(std::move(dependencies), StoreOpening::now, parent) {}

UploadAnalyticsStore::UploadAnalyticsStore(Dependencies dependencies, StoreOpening opening, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      database_(dependencies_.folder, UploadEventTable::names(), UploadEventTable::migrator(), StoreOpening::later) {
    if (opening == StoreOpening::now) {
        open();
    }
}

void UploadAnalyticsStore::open() {
    // A false result stops here, before the import, the read and the repair, leaving the list as
    // it was.
    if (!database_.open()) {
        return;
    }
    if (dependencies_.preferences) {
        // The import comes before the reload so that the list read next already holds any imported
        // history.
        LegacyHistoryImport::run(*dependencies_.preferences, database_);
    }
    reload();
    // Runs after reload, so the worker starts from the freshly read list and the generation that
    // reload set.
    repairLegacyFacebookPermalinks();
}

UploadAnalyticsStore::~UploadAnalyticsStore() {
    // Stop is requested before joining, so findCorrections can give up early instead of the
    // destructor waiting for every lookup.
    repairWorker_.request_stop();
    waitForRepairWorker();
}

std::optional<QString> UploadAnalyticsStore::record(const UploadEvent& event) {
    open();
    UploadEvent row = event;
    // Any id the caller set is dropped so the database assigns a fresh one on insert.
    row.id.reset();
    // Queued before the write, so a failed write leaves this batch waiting to be written with the
    // next call.
    unwritten_.append(row);
    // Earlier batches that could not be written go first, in one transaction with this one.
    QList<qint64> newIds;
    const std::optional<QString> failure = database_.write([this, &newIds](SqliteConnection& connection) {
        // Starts empty on each pass of the callback, so newIds holds only the ids from the last
        // pass over unwritten_.
        newIds.clear();
        for (const UploadEvent& kept : unwritten_) {
            newIds.append(UploadEventTable::records().insert(connection, kept));
        }
    });
    if (failure) {
        // After a failed, rolled-back write the table is read again so the list matches it;
        // unwritten_ keeps every pending batch.
        reload();
        return failure;
    }
    unwritten_.clear();
    // Reading the whole table again costs most of a second at 100,000 batches,
    // on the main thread. When the list already holds every other row, reading
    // just the new ones (their ids are above all others) gives the same list.
    if (listHoldsTable_ && !repairRunning_) {
        // Each new id is fetched separately; a row that is missing or does not decode is skipped,
        // which the size check below then catches.
        std::optional<QList<UploadEvent>> added = database_.read([&newIds](SqliteConnection& connection) {
            QList<UploadEvent> rows;
            for (qint64 id : newIds) {
                if (std::optional<UploadEvent> one = UploadEventTable::records().fetchOne(connection, id)) {
                    rows.append(std::move(*one));
                }
            }
            return rows;
        });
        // For example, 3 ids inserted but 2 rows read back, or a failed read, falls through to the
        // full reload below.
        if (added && added->size() == newIds.size()) {
            // In place: a copy of the list held elsewhere would make this copy every row.
            events_.append(std::move(*added));
            // appended tells listeners that only the tail is new, so rows they already show are
            // unchanged.
            lastChange_ = Change::appended;
            publishEvents();
            return std::nullopt;
        }
    }
    reload();
    return std::nullopt;
}

std::optional<QString> UploadAnalyticsStore::deleteAll() {
    open();
    const std::optional<QString> failure =
        database_.write([](SqliteConnection& connection) { UploadEventTable::records().removeAll(connection); });
    // The reload runs whatever the outcome of the write, and it also resets listHoldsTable_ from
    // whether the read succeeded.
    reload();
    return failure;
}

void UploadAnalyticsStore::repairLegacyFacebookPermalinks() {
    open();
    // These guards return without touching repairedGeneration_, so a later call tries again once a
    // token, a writable database or the resolver is there. The generation check stops a second run
    // on an unchanged list.
    if (repairRunning_ || repairedGeneration_ == generation_ || !database_.isWritable() || !dependencies_.keychain ||
        !dependencies_.reelLinks) {
        return;
    }
    // Without a stored token the repair does not start and the generation is not marked.
    const std::optional<QString> pageToken = dependencies_.keychain->load(KeychainKey::fbPageToken);
    if (!pageToken) {
        return;
    }
    const std::optional<QString> pageId = dependencies_.keychain->load(KeychainKey::fbPageId);

    repairRunning_ = true;
    // Marked before the worker starts, so calls on the same list do nothing afterwards, even when
    // this run changes nothing.
    repairedGeneration_ = generation_;
    // repairRunning_ was false, so any earlier worker has already queued its result; joining here
    // only waits for its thread to end before the handle is replaced.
    waitForRepairWorker();
    // The list, token, page id and generation are captured by value, so the worker never reads
    // this object's members; this is used only as the context of the queued call at the end.
    repairWorker_ =
        std::jthread([this, database = database_.connection(), resolver = dependencies_.reelLinks, token = *pageToken,
                      pageId, events = events_, startGeneration = generation_](std::stop_token stop) {
            const QList<LinkCorrection> corrections =
                FacebookLinkRepair::findCorrections(events, *resolver, token, pageId, stop);
            // When no link needs changing or a stop was requested, nothing is written or re-read,
            // and finishRepair only clears the running flag and emits.
            const bool wrote = !corrections.isEmpty() && !stop.stop_requested();
            std::optional<QList<UploadEvent>> reread;
            if (wrote) {
                try {
                    database->write([&corrections](SqliteConnection& connection) {
                        FacebookLinkRepair::apply(connection, corrections);
                    });
                } catch (const SqliteError&) {
                    // Rolled back whole; the re-read below still runs.
                }
                try {
                    reread = database->read(readAll);
                } catch (const SqliteError&) {
                    reread = std::nullopt;  // read again on the main thread, which tells why it fails
                }
            }
            // Queued to the thread this object lives on, so finishRepair changes members only on
            // the main thread.
            QMetaObject::invokeMethod(
                this,
                [this, startGeneration, wrote, reread = std::move(reread)]() mutable {
                    finishRepair(startGeneration, wrote, std::move(reread));
                },
                Qt::QueuedConnection);
        });
}

void UploadAnalyticsStore::waitForRepairWorker() {
    if (repairWorker_.joinable()) {
        repairWorker_.join();
    }
}

void UploadAnalyticsStore::finishRepair(quint64 startGeneration, bool wrote, std::optional<QList<UploadEvent>> reread) {
    repairRunning_ = false;
    if (wrote) {
        // A list assigned since the run began may be newer than this read (a
        // recorded batch, a clear): then only a fresh read is sure to be current.
        if (reread && startGeneration == generation_) {
            // The worker read every row after its write, so the list again mirrors the table and
            // record may append to it.
            listHoldsTable_ = true;
            assignEvents(std::move(*reread));
        } else {
            // A failed worker read also ends up here, so the error is reported by the main
            // thread's read.
            reload();
        }
    }
    Q_EMIT repairFinished();
}

const UploadStatistics& UploadAnalyticsStore::statistics() const {
    if (statistics_) {
        const StatisticsCalendar& calendar = dependencies_.calendar;
        // A calendar without a now function falls back to the current UTC time.
        const QDateTime now = calendar.now ? calendar.now() : QDateTime::currentDateTimeUtc();
        // Statistics computed in one week or month are dropped once startOfWeek or startOfMonth of
        // now moves on, even though the list did not change.
        if (calendar.startOfWeek(now) != statistics_->weekStart ||
            calendar.startOfMonth(now) != statistics_->monthStart) {
            statistics_.reset();
        }
    }
    if (!statistics_) {
        // statistics_ is mutable so this const getter can fill the cache; publishEvents clears it
        // on each change of the list.
        statistics_ = UploadStatistics::compute(events_, dependencies_.calendar);
    }
    return *statistics_;
}

QList<UploadEvent> UploadAnalyticsStore::fetchAll() {
    std::optional<QList<UploadEvent>> rows = database_.read(readAll);
    // A failed read clears listHoldsTable_ and gives an empty list, so the next record does a full
    // reload instead of appending to it.
    listHoldsTable_ = rows.has_value();
    return std::move(rows).value_or(QList<UploadEvent>());
}

void UploadAnalyticsStore::assignEvents(QList<UploadEvent> events) {
    events_ = std::move(events);
    lastChange_ = Change::replaced;
    publishEvents();
}

void UploadAnalyticsStore::publishEvents() {
    // Appends bump the generation too, so a repair that started earlier sees its re-read as stale.
    ++generation_;
    statistics_.reset();
    Q_EMIT eventsChanged();
}

void UploadAnalyticsStore::reload() { assignEvents(fetchAll()); }

}  // namespace vellomar
