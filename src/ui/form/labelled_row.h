#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace vellomar {

class PlatformBadge;

// A form row: its label in capitals with the platform badges, above its control.
class LabelledRow : public QWidget {
    Q_OBJECT
public:
    LabelledRow(const QString& label, QWidget* content, QWidget* parent = nullptr);

    void setBadges(const QStringList& codes);
    QStringList badges() const;

    // The header's label font: 10 semibold, spaced out a little.
    static QFont labelFont();

private:
    QHBoxLayout* header_;
    QList<PlatformBadge*> badges_;
};

}  // namespace vellomar
