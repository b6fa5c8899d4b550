#pragma once

#include "stores/draft.h"
#include "stores/store_database.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vellomar {

// The saved drafts, newest first, in "drafts.sqlite". Main thread only. No
// operation throws, and none fails silently: a write that failed says why, and
// the list is read again after every change, so `drafts()` always shows the table.
class DraftsStore : public QObject {
    Q_OBJECT
public:
    // Opens (or creates) the database in folder; an empty folder means a
    // private in-memory database for this run.
    explicit DraftsStore(const QString& folder, QObject* parent = nullptr);
    DraftsStore(const QString& folder, StoreOpening opening, QObject* parent = nullptr);
    ~DraftsStore() override;

    // Opens the database and reads the list, unless done already (draftsChanged() follows).
    void open();

    const QList<Draft>& drafts() const { return drafts_; }
    bool isOnFile() const { return database_.isOnFile(); }
    // What the saved-drafts panel says about the file (it could not be read, or
    // a newer version wrote it); empty when all is well.
    QString notice() const { return database_.notice(); }

    // Inserts a draft without id, or rewrites the row with its id; an id whose
    // row is gone is not saved. The row id, or none with the reason in `failure`.
    [[nodiscard]] std::optional<qint64> save(const Draft& draft, QString* failure = nullptr);
    // Deleting an id that is not there is not an error. The reason, when the row could not be deleted.
    [[nodiscard]] std::optional<QString> remove(qint64 id);

Q_SIGNALS:
    // Every assignment of the list, also an unchanged one.
    void draftsChanged();

private:
    QList<Draft> fetchAll();
    void reload();

    StoreDatabase database_;
    QList<Draft> drafts_;
};

}  // namespace vellomar
