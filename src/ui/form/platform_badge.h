#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

namespace vellomar {

// A platform's code ("FB", "IG", "in", "YT") in white on its colour, in a small rounded box.
class PlatformBadge : public QWidget {
    Q_OBJECT
public:
    explicit PlatformBadge(const QString& code, QWidget* parent = nullptr);
    PlatformBadge(const QString& code, const QColor& fill, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    QSize sizeHint() const override;

    static QSize sizeFor(const QString& code);
    static void paint(QPainter& painter, const QPointF& topLeft, const QString& code, const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString code_;
    QColor fill_;
};

}  // namespace vellomar
