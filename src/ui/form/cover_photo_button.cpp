#include "ui/form/cover_photo_button.h"

#include "ui/controls/form_focus.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

// Draws a rounded button whose text is Choose or Replace, depending on whether the model holds a
// cover URL. Its amber border fades in while the view's focused field is the cover photo. Focus
// runs both ways: Qt focus events write the focused field into the view, and the view's
// focusedFieldChanged signal moves Qt focus to match, each path ending in animateBorder. The key
// handling in event keeps Tab on the form's own order.
CoverPhotoButton::CoverPhotoButton(ContentView& view, QWidget* parent)
    : QAbstractButton(parent), view_(view), borderFade_(this, Qt::transparent) {
    setObjectName(QStringLiteral("cover_button"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::font(12, QFont::Medium));
    const auto followCover = [this] {
        setText(view_.vm().coverURL() ? QStringLiteral("Replace") : QStringLiteral("Choose"));
        setAccessibleName(text() + QStringLiteral(" cover photo"));
        // The text changes length with the label, so updateGeometry lets the layout pick up the
        // new sizeHint.
        updateGeometry();
        update();
    };
    followCover();
    connect(&view.vm(), &UploadViewModel::coverURLChanged, this, followCover);
    connect(this, &QAbstractButton::clicked, this, [this] { view_.vm().openCoverPicker(); });
    connect(&view, &ContentView::focusedFieldChanged, this, &CoverPhotoButton::followFocusState);
}

QSize CoverPhotoButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Ten pixels of padding on each side of the text, and six above and below its line.
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 12};
}

void CoverPhotoButton::followFocusState() {
    const bool wanted = view_.focusedField() == FormField::coverPhoto;
    // The hasFocus checks make a second pass do nothing once Qt focus already matches the view's
    // field.
    if (wanted && !hasFocus()) setFocus(Qt::OtherFocusReason);
    if (!wanted && hasFocus()) clearFocus();
    animateBorder();
}

void CoverPhotoButton::animateBorder() {
    const QColor target = view_.focusedField() == FormField::coverPhoto ? palette::amber() : QColor(Qt::transparent);
    borderFade_.moveTo(target, std::chrono::milliseconds(150));
}

void CoverPhotoButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    view_.setFocusedField(FormField::coverPhoto);
    animateBorder();
}

void CoverPhotoButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    form_focus::left(view_, FormField::coverPhoto, *this, *event);
    animateBorder();
}

bool CoverPhotoButton::event(QEvent* event) {
    // Tab follows the form's order instead of Qt's focus chain; Return and
    // Space press the button, like every other.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab) {
            view_.setFocusedField(view_.nextFormField(FormField::coverPhoto));
            event->accept();
            return true;
        }
        // Backtab is consumed here, so Shift-Tab does not move focus out of this button.
        if (key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void CoverPhotoButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 6, 6);
    painter.fillPath(shape, palette::ink(0.25));
    // The outline is skipped while the fade is fully transparent; the half-pixel inset keeps the
    // one-pixel line on whole pixels.
    if (const QColor border = borderFade_.value(); border.alpha() > 0) {
        QPainterPath outline;
        outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(border, 1));
        painter.drawPath(outline);
    }
    painter.setPen(palette::white());
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, text());
}

}  // namespace vellomar
