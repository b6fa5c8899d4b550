#pragma once

#include <QLabel>

namespace vellomar {

// One platform's pill: its short label in white on the platform's colour,
// dimmed to 35 % for a platform that failed or was cancelled.
class PlatformPillView : public QLabel {
    Q_OBJECT
public:
    PlatformPillView(const QString& key, bool dimmed, QWidget* parent = nullptr);
    // Without a platform until one is set.
    explicit PlatformPillView(QWidget* parent = nullptr);
    void setPlatform(const QString& key, bool dimmed);
    bool isDimmed() const { return dimmed_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool dimmed_ = false;
};

}  // namespace vellomar
