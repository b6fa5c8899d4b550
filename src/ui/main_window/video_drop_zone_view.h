#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace vellomar {

class ContentView;
class MainWindowState;
class VideoDropZone;

// The video intake box at the top of the sidebar: drop a video on it or click
// it to pick one; once chosen it shows the file with its size, duration and a
// thumbnail. Its rules live in VideoDropZone; this draws and forwards.
class VideoDropZoneView : public QAbstractButton {
    Q_OBJECT
public:
    VideoDropZoneView(MainWindowState& state, VideoDropZone& zone, QWidget* parent = nullptr);

    VideoDropZone& zone() const { return zone_; }
    QSize sizeHint() const override { return {239, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildEmpty();
    QWidget* buildMissingPrompt();
    QWidget* buildValidationError();
    QWidget* buildCardRow();
    QWidget* buildCardWithThumbnail();
    QWidget* browseButton(const QString& text, QWidget* parent);
    QWidget* removeButton(const QColor& tint, bool onDisc, QWidget* parent);
    void updateAccessibleName();

    MainWindowState& state_;
    ContentView& view_;
    VideoDropZone& zone_;
    QPointer<QWidget> content_;
    QWidget* lockCover_;
};

}  // namespace vellomar
