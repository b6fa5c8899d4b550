#pragma once

#include <QColor>
#include <QLabel>

namespace vellomar {

// Plain text in one font and colour, wrapped onto at most `maxLines` lines and
// cut with an ellipsis after the last; one line means a truncated single line.
// Zero lines wraps without limit. Keeps QLabel's accessible text.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // The lines as drawn at `width`; for tests and layout.
    QStringList shownLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    int maxLines_;
};

}  // namespace vellomar
