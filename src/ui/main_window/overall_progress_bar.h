#pragma once

#include "ui/look/animated_value.h"

#include <QAbstractButton>

namespace vellomar {

class ContentView;

// The one bar for the whole batch, in the buttons' place while platforms
// upload. Under the pointer it turns red with a cancel mark; a click cancels
// every running upload.
class OverallProgressBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit OverallProgressBar(ContentView& view, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {239, 40}; }
    // The width the fill is drawn at now, 0 to 100.
    double shownPercent() const { return shown_.value(); }
    // How far the colours have turned red under the pointer, 0 to 1.
    double hoverAmount() const { return hover_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The bar appears under the pointer right after Upload is clicked: the
    // second press of that double-click is not a cancel.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void follow();
    void updateAccessibleName();

    ContentView& view_;
    AnimatedValue shown_;
    AnimatedValue hover_;
    int lastTarget_ = 0;
};

}  // namespace vellomar
