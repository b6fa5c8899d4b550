#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <functional>

namespace vellomar {

// A list model whose rows are known by a key each (a stored row's id). A new
// list from a store becomes row removes and inserts around the rows both lists
// share, never a reset, and whether a row's card is expanded stays with its key
// for as long as the model lives.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ExpandedRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    qint64 key(int row) const { return keys_.at(row); }
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);

protected:
    // Brings the rows in line with a new list of `count` rows whose keys
    // `keyAt` gives in row order. Rows kept may hold new content, so they are
    // reported changed.
    void follow(qsizetype count, const std::function<qint64(qsizetype row)>& keyAt);
    // Follows a store's records keyed by their ids; `reversed` shows the last
    // record first.
    template <typename Record>
    void followRecords(const QList<Record>& records, bool reversed) {
        const qsizetype count = records.size();
        follow(count, [&records, reversed, count](qsizetype row) -> qint64 {
            const qsizetype index = reversed ? count - 1 - row : row;
            const auto& id = records.at(index).id;
            return id ? *id : -1 - index;
        });
    }

private:
    QList<qint64> keys_;
    QSet<qint64> expanded_;
};

}  // namespace vellomar
