#pragma once

#include "platform/sqlite/sqlite_database.h"
#include "stores/draft.h"
#include "stores/store_opening.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vellomar {

// The saved drafts, newest first, in "drafts.sqlite". Main thread only. No
// operation throws: a database error is dropped and the list is read again
// after every change, so `drafts()` always shows the table.
class DraftsStore : public QObject {
    Q_OBJECT
public:
    // Opens (or creates) the database in folder; an empty folder or a file that
    // cannot be opened means a private in-memory database for this run.
    explicit DraftsStore(const QString& folder, QObject* parent = nullptr);
    DraftsStore(const QString& folder, StoreOpening opening, QObject* parent = nullptr);
    ~DraftsStore() override;

    // Opens the database and reads the list, unless done already (draftsChanged() follows).
    void open();

    // The instance the composition root installs, after the upload history store.
    // Without one, the first access opens the database in the user's data location.
    static DraftsStore& shared();
    static void setShared(DraftsStore* store);

    const QList<Draft>& drafts() const { return drafts_; }
    bool isOnFile() const { return onFile_; }

    // Inserts a draft without id, or rewrites the row with its id. The row id,
    // or none when the write failed (an id whose row is gone counts as failed).
    std::optional<qint64> save(const Draft& draft);
    // Deleting an id that is not there is not an error.
    void remove(qint64 id);

Q_SIGNALS:
    // Every assignment of the list, also an unchanged one.
    void draftsChanged();

private:
    QList<Draft> fetchAll();
    void reload();

    QString folder_;
    bool opened_ = false;
    std::shared_ptr<SqliteDatabase> database_;
    bool onFile_ = false;
    QList<Draft> drafts_;
};

}  // namespace vellomar
