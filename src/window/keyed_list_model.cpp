/*
 * Keeps a row per key plus a set of expanded keys, and follow() turns a new list into at most one
 * remove and one insert around the shared head and tail. While follow() sits between those steps,
 * recordIndex() maps rows through movingFrom_, movingShift_ and followedCount_, so a subclass
 * reading the store in place finds the right record during the views' callbacks. Kept rows whose
 * record changed are reported only after the rows have settled.
 */
#include "window/keyed_list_model.h"

namespace vellomar {

int KeyedListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(keys_.size()); }

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    // Only ExpandedRole is answered; any other role gives an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != ExpandedRole) return QVariant();
    return isExpanded(index.row());
}

bool KeyedListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != ExpandedRole) return false;
    setExpanded(index.row(), value.toBool());
    return true;
}

bool KeyedListModel::isExpanded(int row) const { return expanded_.contains(keys_.at(row)); }

void KeyedListModel::setExpanded(int row, bool expanded) {
    // No signal when the state would not change.
    if (expanded == isExpanded(row)) return;
    if (expanded) {
        expanded_.insert(keys_.at(row));
    } else {
        expanded_.remove(keys_.at(row));
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ExpandedRole});
}

qsizetype KeyedListModel::recordIndex(int row, bool reversed) const {
    // followedCount_ is -1 outside follow(), and then the shown rows are the whole list.
    const qsizetype count = followedCount_ < 0 ? keys_.size() : followedCount_;
    // Old keys [a,b,c,d] to new [a,x,y,d]: after the remove, keys are [a,d], movingFrom_ 1 and
    // movingShift_ 2, so row 1 (d) maps to 3, its place among the 4 new records.
    const qsizetype placed = row < movingFrom_ ? row : row + movingShift_;
    return reversed ? count - 1 - placed : placed;
}

void KeyedListModel::follow(qsizetype newCount, const Follow& how) {
    // The rows both lists start with and end with stay; the middle is replaced.
    const qsizetype oldCount = keys_.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && keys_.at(head) == how.keyAt(head)) ++head;
    qsizetype tail = 0;
    // Bounded by oldCount - head and newCount - head so head and tail never overlap: [1,2,3] to
    // [1,3] gives head 1, tail 1, one row removed and none inserted.
    while (tail < oldCount - head && tail < newCount - head &&
           keys_.at(oldCount - 1 - tail) == how.keyAt(newCount - 1 - tail)) {
        ++tail;
    }
    // Kept rows whose record changed, as runs of new rows, read before the records move.
    QList<std::pair<int, int>> changed;
    const auto note = [&](qsizetype oldRow, qsizetype row) {
        if (how.sameAt(oldRow, row)) return;
        // Neighbouring new rows join one run, so each run costs one dataChanged.
        if (!changed.isEmpty() && changed.last().second == row - 1) {
            changed.last().second = int(row);
        } else {
            changed.append({int(row), int(row)});
        }
    };
    if (how.sameAt) {
        for (qsizetype row = 0; row < head; ++row) note(row, row);
        // A tail row keeps its distance from the end, so its old row is row - newCount + oldCount.
        for (qsizetype row = newCount - tail; row < newCount; ++row) note(row - newCount + oldCount, row);
    }

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    QList<qint64> arriving(inserted);
    // New keys are read now, before any record is removed or inserted.
    for (qsizetype row = 0; row < inserted; ++row) arriving[row] = how.keyAt(head + row);
    followedCount_ = newCount;
    movingFrom_ = head + removed;
    movingShift_ = inserted - removed;
    if (removed > 0) {
        // Keys that leave the middle but come back in it keep their expansion; the others are
        // forgotten.
        const QSet<qint64> staying(arriving.begin(), arriving.end());
        for (qsizetype row = head; row < head + removed; ++row) {
            // A key that only moves keeps its state.
            if (!staying.contains(keys_.at(row))) expanded_.remove(keys_.at(row));
        }
        beginRemoveRows(QModelIndex(), int(head), int(head + removed - 1));
        keys_.remove(head, removed);
        movingFrom_ = head;
        // Between the remove and the insert, rows from head on sit inserted places before their
        // new ones.
        movingShift_ = inserted;
        if (how.removeRecords) how.removeRecords(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows(QModelIndex(), int(head), int(head + inserted - 1));
        // Room is made first, then filled with the keys read earlier.
        keys_.insert(head, inserted, 0);
        std::copy(arriving.begin(), arriving.end(), keys_.begin() + head);
        movingShift_ = 0;
        if (how.insertRecords) how.insertRecords(head, inserted);
        endInsertRows();
    }
    movingFrom_ = 0;
    movingShift_ = 0;
    // Back to the plain state, so recordIndex() counts the shown keys again.
    followedCount_ = -1;
    if (how.settle) how.settle();
    // Sent last so views asking for RecordRole see the settled records.
    for (const auto& [first, last] : std::as_const(changed))
        Q_EMIT dataChanged(index(first), index(last), {RecordRole});
}

}  // namespace vellomar
