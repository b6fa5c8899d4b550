#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace vellomar {

// What a panel's store says about its file (it cannot be read, it is
// read-only), in one look wherever a panel shows it: a warning symbol and the
// sentence in a framed box, the path inside it wrapped at its separators.
// Hidden while there is nothing to say.
class StoreNotice : public QWidget {
    Q_OBJECT
public:
    // `gapAbove` is room kept above the box, part of the notice so a hidden one takes none.
    explicit StoreNotice(int gapAbove, QWidget* parent = nullptr);

    void setNotice(const QString& notice);
    QString notice() const { return notice_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString notice_;
    QLabel* text_;
};

}  // namespace vellomar
