/*
 * Builds the cover photo row inside a LabelledRow. One line holds the picker button, a format
 * hint, the file name, its size and a remove button, and a warning line sits below it. followCover
 * is the one place that maps the model's cover URL and the view's size and format checks onto
 * these widgets. It runs at construction, on every coverURLChanged and on each show. The row's
 * badges are recomputed whenever the platform selection changes.
 */
#include "ui/form/cover_photo_row.h"

#include "ui/controls/plain_label.h"
#include "ui/form/cover_photo_button.h"
#include "ui/form/form_look.h"
#include "ui/form/labelled_row.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/form_rules.h"
#include "window/upload_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellomar {

namespace {

// A one-line label that drops the middle of a text too long for it. It asks
// for the name's full width, rounded up, and cuts only when the width it gets
// after layout is narrower than the font's own measure of the name.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Stores the full name, offers it as the tooltip, asks the layout for a new width and elides
    // at once, since the current width may already be too small.
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        updateGeometry();
        elide();
    }
    const QString& fullText() const { return full_; }
    // A 24-pixel minimum lets the layout squeeze the name down to a few characters rather than
    // push the other widgets out.
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override {
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(full_))), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() {
        const QFontMetricsF metrics(font());
        const double room = contentsRect().width();
        // Example: a name measuring 180 pixels in a 120-pixel contents rect is shown with its
        // middle replaced by an ellipsis, keeping both ends.
        setText(metrics.horizontalAdvance(full_) <= room ? full_ : metrics.elidedText(full_, Qt::ElideMiddle, room));
    }

    QString full_;
};

}  // namespace

CoverPhotoRow::CoverPhotoRow(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("cover_row"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    button_ = new CoverPhotoButton(view, content);
    hint_ = plainLabel(QStringLiteral("JPG, PNG \u00b7 Max 5 MB"), theme::font(10), palette::ink(0.6), content);
    hint_->setObjectName(QStringLiteral("cover_hint"));
    auto* name = new MiddleElidedLabel(content);
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme::font(12));
    setTextColour(name, palette::ink());
    name->setObjectName(QStringLiteral("cover_name"));
    name_ = name;
    size_ = plainLabel(QString(), theme::font(12), palette::ink(0.6), content);
    size_->setObjectName(QStringLiteral("cover_size"));
    remove_ = new QToolButton(content);
    remove_->setObjectName(QStringLiteral("cover_remove"));
    remove_->setAutoRaise(true);
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setAccessibleName(QStringLiteral("Remove cover photo"));
    remove_->setIcon(symbols::icon(QStringLiteral("xmark"), palette::ink(0.5)));
    remove_->setIconSize(QSize(10, 10));
    remove_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    line->addWidget(button_);
    // The hint takes the spare width while it is shown. The name has stretch 0, so it grows only
    // up to its sizeHint, and the trailing stretch takes the rest.
    line->addWidget(hint_, 1);
    line->addWidget(name_, 0);
    line->addWidget(size_);
    line->addWidget(remove_);
    line->addStretch(1);
    column->addLayout(line);

    warning_ = new QWidget(content);
    auto* warningLine = new QHBoxLayout(warning_);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(4);
    auto* icon = new QLabel(warning_);
    icon->setObjectName(QStringLiteral("cover_warning_icon"));
    warningText_ = plainLabel(QString(), theme::font(10), palette::fieldError(), warning_);
    warningText_->setObjectName(QStringLiteral("cover_warning"));
    warningLine->addWidget(icon);
    warningLine->addWidget(warningText_);
    warningLine->addStretch(1);
    column->addWidget(warning_);

    row_ = new LabelledRow(QStringLiteral("Cover Photo"), content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);

    // Clearing the URL goes through the model, whose coverURLChanged then runs followCover to hide
    // the name and the remove button.
    connect(remove_, &QToolButton::clicked, this, [this] { view_.vm().setCoverURL(std::nullopt); });
    connect(&view.vm(), &UploadViewModel::coverURLChanged, this, &CoverPhotoRow::followCover);
    connect(&view.vm(), &UploadViewModel::selectedPlatformsChanged, this,
            [this] { row_->setBadges(FormRules::captionBadges(view_.vm().selectedPlatforms())); });
    row_->setBadges(FormRules::captionBadges(view.vm().selectedPlatforms()));
    followCover();
}

void CoverPhotoRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The size is read from the file each time: it may have changed while the row was away.
    followCover();
}

void CoverPhotoRow::followCover() {
    const std::optional<QUrl>& cover = view_.vm().coverURL();
    hint_->setVisible(!cover);
    name_->setVisible(cover.has_value());
    remove_->setVisible(cover.has_value());
    // The cast holds because name_ is only ever set to the MiddleElidedLabel built in the
    // constructor.
    static_cast<MiddleElidedLabel*>(name_)->setFullText(cover ? cover->fileName() : QString());
    const std::optional<double> megabytes = view_.coverPhotoSizeMB();
    size_->setVisible(megabytes.has_value());
    // Example: 4.56 MB shows as "· 4.6 MB", since the format keeps one decimal.
    size_->setText(megabytes ? QStringLiteral("\u00b7 ") + QString::asprintf("%.1f MB", *megabytes) : QString());

    QString warning;
    QColor colour;
    // A format problem wins over size: an unsupported format reports only the format, in the error
    // colour. A supported file over 5 MB gets the size warning in the caution colour.
    if (cover && !view_.coverPhotoValidFormat()) {
        warning = QStringLiteral("Only JPG and PNG are supported");
        colour = palette::fieldError();
    } else if (megabytes && *megabytes > 5.0) {
        warning = QStringLiteral("Image exceeds 5 MB limit");
        colour = palette::caution();
    }
    warning_->setVisible(!warning.isEmpty());
    // With no warning, the old text and icon are left as they were, only hidden.
    if (warning.isEmpty()) return;
    warningText_->setText(warning);
    setTextColour(warningText_, colour);
    // The icon is found by object name because only the warning text is kept as a member. Its
    // pixmap is redrawn in the current colour at the screen's pixel ratio.
    auto* icon = warning_->findChild<QLabel*>(QStringLiteral("cover_warning_icon"));
    icon->setPixmap(
        symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(11, 11), colour, devicePixelRatioF()));
}

}  // namespace vellomar
