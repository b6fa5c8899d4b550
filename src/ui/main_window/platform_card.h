#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include "ui/main_window/text_button.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

class QLabel;

namespace vellomar {

// One platform's card in the sidebar. Idle it is the platform's on/off switch;
// from its first upload progress on it shows that platform's state: a live
// percentage that turns into a cancel mark under the pointer, done, failed
// with the message and a Copy button, or cancelled. It owns no upload state:
// it draws the progress it is given and reports the user's intent.
class PlatformCard : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { idle, uploading, done, failed, cancelled };

    static constexpr int rowHeight = 40;

    explicit PlatformCard(Platform platform, QWidget* parent = nullptr);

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The idle face was clicked: the selection the user asks for.
    void selectionRequested(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleClick();
    void updateAccessibleName();
    void buildMessageRow();
    void copyError();
    QRectF rowRect() const;

    Platform platform_;
    UploadProgress progress_;
    Face face_ = Face::idle;
    bool selected_ = false;
    bool hovered_ = false;
    std::function<void()> onCancel_;
    std::function<void()> resetProgress_;
    QPointer<QWidget> messageRow_;
    QPointer<QLabel> messageLabel_;
    QPointer<TextButton> copyButton_;

    double knob_ = 0;
    double shownPercent_ = 0;
    double doneScale_ = 1;
    QVariantAnimation knobAnimation_;
    QVariantAnimation percentAnimation_;
    QVariantAnimation popAnimation_;
};

}  // namespace vellomar
