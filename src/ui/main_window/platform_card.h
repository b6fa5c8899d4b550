#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include "ui/look/animated_value.h"
#include "ui/main_window/text_button.h"
#include "window/card_face.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace vellomar {

class ClampedLabel;
class Scheduler;

// One platform's card in the sidebar. Idle it is the platform's on/off switch;
// from its first upload progress on it shows that platform's state: a live
// percentage that turns into a cancel mark under the pointer, done, failed
// with the message and a Copy button, or cancelled. It owns no upload state:
// it draws the progress it is given and reports the user's intent.
//
// While it swells (the done pop) or is lifted (dragged), it grows past its own
// bounds; its row is then drawn by the widget that hosts the rows, over the
// sidebar, through paintRow(), and the card itself leaves it out.
class PlatformCard : public QAbstractButton {
    Q_OBJECT
public:
    using Face = CardFace;

    static constexpr int rowHeight = 40;
    // The pop's peak and the lifted row's scale.
    static constexpr double popScale = 1.06;
    static constexpr double liftScale = 1.03;

    PlatformCard(Platform platform, Scheduler& scheduler, QWidget* parent = nullptr);

    Platform platform() const { return platform_; }
    Face face() const { return face_; }
    const UploadProgress& progress() const { return progress_; }
    void setProgress(const UploadProgress& progress);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // Absent while the platform is not uploading.
    void setOnCancel(std::function<void()> action) { onCancel_ = std::move(action); }
    void setResetProgress(std::function<void()> action) { resetProgress_ = std::move(action); }
    bool isHovered() const { return hovered_; }
    // The failure's Copy button; none unless the failed face shows.
    TextButton* copyButton() const { return copyButton_; }

    // Being dragged: drawn larger, with a shadow, over its neighbours.
    void setLifted(bool lifted);
    // Where each motion stands: 0 to 1 for the lift, the hover colours and the
    // idle look, the row's drawing scale for the done pop.
    double lift() const { return lift_.value(); }
    double hoverAmount() const { return hover_.value(); }
    double selectedLook() const { return look_.value(); }
    double doneScale() const { return pop_.value(); }
    // The row in the card's own coordinates.
    QRectF rowRect() const;
    // The row as drawn now, swell and lift included, and its shadow.
    QRectF paintedBounds() const;
    // Swelling or lifted: its row is drawn by the host through paintRow().
    bool drawnByHost() const;
    // Draws the row at `row` (any painter, any coordinates) as it looks now.
    void paintRow(QPainter& painter, const QRectF& row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The idle face was clicked: the selection the user asks for.
    void selectionRequested(bool selected);
    // The host must redraw the row it draws (see drawnByHost()).
    void hostDrawingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void handleClick();
    void updateAccessibleName();
    void buildMessageRow();
    void copyError();
    void startPop();
    // The scale the row is drawn at about its centre.
    double rowScale() const;
    // Draws the switch, the percentage or the end symbol at the row's right; returns its width.
    double paintTrailingControl(QPainter& painter, const QRectF& row, const QRectF& content, const QString& symbol,
                                const QColor& symbolColor) const;

    Platform platform_;
    Scheduler& scheduler_;
    UploadProgress progress_;
    Face face_ = Face::idle;
    bool selected_ = false;
    bool hovered_ = false;
    std::function<void()> onCancel_;
    std::function<void()> resetProgress_;
    QPointer<QWidget> messageRow_;
    QPointer<ClampedLabel> messageLabel_;
    QPointer<TextButton> copyButton_;

    AnimatedValue knob_;
    AnimatedValue look_;
    AnimatedValue percent_;
    AnimatedValue hover_;
    AnimatedValue pop_;
    AnimatedValue lift_;
};

}  // namespace vellomar
