#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <functional>
#include <utility>

namespace vellomar {

// A list model whose rows are known by a key each (a stored row's id). A new
// list from a store becomes row removes and inserts around the rows both lists
// share, never a reset; a kept row is reported changed only when its record
// changed. Whether a row's card is expanded stays with its key for as long as
// the model lives; the model is the one place that knows it.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // A kept row is reported changed with RecordRole when its record changed,
    // with ExpandedRole when it was opened or closed.
    enum Role { ExpandedRole = Qt::UserRole + 1, RecordRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    qint64 key(int row) const { return keys_.at(row); }
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);

protected:
    // How the rows of a new list meet the rows shown. `keyAt` gives a new row's
    // key; `sameAt(oldRow, row)` whether a kept row's record is unchanged (none:
    // no kept row changed). `removeRecords` and `insertRecords` keep a subclass's
    // own copy of the records in step with the rows while the views hear of
    // them; none when it reads the followed list in place through recordIndex().
    struct Follow {
        std::function<qint64(qsizetype row)> keyAt;
        std::function<bool(qsizetype oldRow, qsizetype row)> sameAt;
        std::function<void(qsizetype first, qsizetype count)> removeRecords;
        std::function<void(qsizetype first, qsizetype count)> insertRecords;
        // Called after the inserts, before kept rows are reported changed.
        std::function<void()> settle;
    };
    void follow(qsizetype count, const Follow& how);

    // Where the record a row shows sits in the list being followed, also while
    // follow() moves the rows, when the rows after the replaced ones are not in
    // their new places yet (a row about to be removed has none). `reversed`
    // shows the last record first.
    qsizetype recordIndex(int row, bool reversed) const;

    // A record's key: its stored id, or its place in the list when it has none.
    template <typename Record>
    static qint64 keyOf(const Record& record, qsizetype index) {
        return record.id ? *record.id : -1 - index;
    }

    // Follows a store's records keyed by their ids, comparing each kept row's
    // record with the one it showed. `shown` holds the records the rows show, in
    // the store's order; `reversed` shows the last record first.
    template <typename Record>
    void followRecords(QList<Record>& shown, const QList<Record>& records, bool reversed) {
        const qsizetype oldCount = shown.size();
        const qsizetype count = records.size();
        const auto indexOf = [reversed](qsizetype size, qsizetype row) { return reversed ? size - 1 - row : row; };
        follow(count, {[&](qsizetype row) -> qint64 {
                           const qsizetype index = indexOf(count, row);
                           return keyOf(records.at(index), index);
                       },
                       [&](qsizetype oldRow, qsizetype row) {
                           return shown.at(indexOf(oldCount, oldRow)) == records.at(indexOf(count, row));
                       },
                       [&](qsizetype first, qsizetype removed) {
                           shown.remove(reversed ? shown.size() - first - removed : first, removed);
                       },
                       [&](qsizetype first, qsizetype inserted) {
                           if (shown.isEmpty() && inserted == count) {
                               // Every row is new: share the store's list instead of copying it.
                               shown = records;
                               return;
                           }
                           const qsizetype from = reversed ? count - first - inserted : first;
                           const qsizetype at = reversed ? shown.size() - first : first;
                           shown.insert(at, inserted, Record());
                           std::copy(records.begin() + from, records.begin() + from + inserted, shown.begin() + at);
                       },
                       [&] { shown = records; }});
    }

private:
    QList<qint64> keys_;
    QSet<qint64> expanded_;
    // While follow() moves the rows: the rows from movingFrom_ on sit
    // movingShift_ rows before their places in the new list of followedCount_
    // rows. Otherwise no shift, and the list followed has as many rows as shown.
    qsizetype movingFrom_ = 0;
    qsizetype movingShift_ = 0;
    qsizetype followedCount_ = -1;
};

}  // namespace vellomar
