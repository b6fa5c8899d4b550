#pragma once

#include "core/keychain/keychain_manager.h"
#include "platform/preferences.h"
#include "stores/reel_link_resolver.h"
#include "stores/statistics_calendar.h"
#include "stores/store_database.h"
#include "stores/upload_event.h"
#include "stores/upload_statistics.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <thread>

namespace vellomar {

// The upload history in "upload_analytics.sqlite": one event per finished
// batch, oldest first, and the statistics over it. Main thread only, apart from
// the link repair's background part. No operation throws and none fails
// silently: a write that failed says why, and after every change the list
// holds what the table holds (read again, or the new rows read back).
class UploadAnalyticsStore : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        QString folder;                               // empty: a private in-memory database
        Preferences* preferences = nullptr;           // holds the legacy history; none skips its import
        const KeychainManager* keychain = nullptr;    // holds the Page token; none disables the repair
        std::shared_ptr<ReelLinkResolver> reelLinks;  // none disables the repair
        StatisticsCalendar calendar = StatisticsCalendar::system();
    };

    // Opens and migrates the database, imports the legacy history once, reads
    // the table and starts the link repair.
    explicit UploadAnalyticsStore(Dependencies dependencies, QObject* parent = nullptr);
    UploadAnalyticsStore(Dependencies dependencies, StoreOpening opening, QObject* parent = nullptr);
    ~UploadAnalyticsStore() override;

    // Does what the constructor describes, unless done already (eventsChanged() follows).
    void open();

    const QList<UploadEvent>& events() const { return events_; }
    // What the last change of the list did: only added rows at its end, leaving
    // the others as they were, or replaced it, where any row may have changed.
    enum class Change { appended, replaced };
    Change lastChange() const { return lastChange_; }
    bool isOnFile() const { return database_.isOnFile(); }
    // What the history panel says about the file (it could not be read, or a
    // newer version wrote it); empty when all is well.
    QString notice() const { return database_.notice(); }

    // Stores one finished batch under a new id (any id the event carries is
    // ignored). When that fails the batch is kept, and written before the next
    // one that is recorded in this run; the reason is returned.
    [[nodiscard]] std::optional<QString> record(const UploadEvent& event);
    // Batches recorded in this run that are not in the file yet.
    qsizetype unwrittenCount() const { return unwritten_.size(); }
    // Empties the history and reads the table again, so a clear that failed
    // still shows the rows that remain. The reason, when it failed.
    [[nodiscard]] std::optional<QString> deleteAll();

    // Starts rewriting stored "/videos/" Facebook links to reel links in the
    // background and returns at once. Needs a stored Page token. Runs once for
    // each state of the list: while one run is busy, or once one has started
    // on the list as it is now, further calls do nothing. A run that changed
    // links makes a new state, which the next call looks at again.
    void repairLegacyFacebookPermalinks();
    bool isRepairRunning() const { return repairRunning_; }
    // Waits for the background part of a running repair (its result still
    // arrives through the event loop). For shutdown and tests.
    void waitForRepairWorker();

    // Every statistic of the current list, computed once per change of the list
    // (and again when a new week or month began).
    const UploadStatistics& statistics() const;

Q_SIGNALS:
    // Every assignment of the list, also an unchanged one.
    void eventsChanged();
    // A repair run ended, whatever it found.
    void repairFinished();

private:
    QList<UploadEvent> fetchAll();
    void assignEvents(QList<UploadEvent> events);
    void publishEvents();
    void reload();
    void finishRepair(quint64 startGeneration, bool wrote, std::optional<QList<UploadEvent>> reread);

    Dependencies dependencies_;
    StoreDatabase database_;
    QList<UploadEvent> events_;
    QList<UploadEvent> unwritten_;
    Change lastChange_ = Change::replaced;
    // The list was read whole from the table and only this object changed the
    // table since, so new rows can be added to it without reading it all again.
    bool listHoldsTable_ = false;
    // Counts assignments of the list, so a repair that finishes late can tell
    // that the list changed under it.
    quint64 generation_ = 0;
    mutable std::optional<UploadStatistics> statistics_;
    bool repairRunning_ = false;
    // The state of the list the last run started on.
    std::optional<quint64> repairedGeneration_;
    std::jthread repairWorker_;
};

}  // namespace vellomar
