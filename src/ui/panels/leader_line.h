#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace vellomar {

// The dotted line between a statistic's label and its value: 1.5-pixel dots
// every 4.5 pixels from x = 2, vertically centred, ending before width − 2.
class LeaderLine : public QWidget {
    Q_OBJECT
public:
    LeaderLine(const QColor& color, int height, QWidget* parent = nullptr);

    static QList<QRectF> dots(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace vellomar
