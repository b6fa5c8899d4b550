#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>

namespace vellomar {

// A symbol of our set drawn at a size and tint; a label, so it reads as an image.
class SymbolView : public QLabel {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, int size, const QColor& tint, QWidget* parent = nullptr);
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int size_;
    QColor tint_;
};

// A flat button that is only a symbol, optionally turned about its centre.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, int size, const QColor& tint, QWidget* parent = nullptr);
    void setRotation(double degrees);
    double rotation() const { return rotation_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int size_;
    QColor tint_;
    double rotation_ = 0;
};

}  // namespace vellomar
