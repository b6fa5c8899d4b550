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
    // key; `sameAt(oldRow, row)` whether a kept row's record is unchanged.
    // `removeRecords` and `insertRecords` keep the subclass's records in step
    // with the rows while the views hear of them.
    struct Follow {
        std::function<qint64(qsizetype row)> keyAt;
        std::function<bool(qsizetype oldRow, qsizetype row)> sameAt;
        std::function<void(qsizetype first, qsizetype count)> removeRecords;
        std::function<void(qsizetype first, qsizetype count)> insertRecords;
        // Called after the inserts, before kept rows are reported changed.
        std::function<void()> settle;
    };
    void follow(qsizetype count, const Follow& how);

    // Follows a store's records keyed by their ids. `shown` holds the records
    // the rows show, in the store's order; `reversed` shows the last record first.
    template <typename Record>
    void followRecords(QList<Record>& shown, const QList<Record>& records, bool reversed) {
        const qsizetype oldCount = shown.size();
        const qsizetype count = records.size();
        const auto indexOf = [reversed](qsizetype size, qsizetype row) { return reversed ? size - 1 - row : row; };
        follow(count, {[&](qsizetype row) -> qint64 {
                           const qsizetype index = indexOf(count, row);
                           const auto& id = records.at(index).id;
                           return id ? *id : -1 - index;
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
};

}  // namespace vellomar
