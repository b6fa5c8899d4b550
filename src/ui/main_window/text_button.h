#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace vellomar {

// A plain button that is only its text: no chrome, the text's colour and font.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace vellomar
