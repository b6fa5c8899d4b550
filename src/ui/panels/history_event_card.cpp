/*
 * Renders one upload batch as a card: platform pills and date, an optional title, a status row of
 * chevron, failure label and post links, and a hidden block of per-platform errors. showBatch
 * derives HistoryCardContent from the event and links. Each show step then adds, reuses or deletes
 * its widgets to match, so a reused card mirrors the new batch. Expansion is kept outside: a
 * chevron click only emits expansionRequested, and the owner answers with showExpanded.
 */
#include "ui/panels/history_event_card.h"

#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/chevron_button.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/platform_pill_view.h"
#include "window/platform_pill.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vellomar {

// A post's link: only its label, in the platform's colour, underlined while it
// has the keyboard focus. Painted by itself: cheap for every card that
// scrolls into view.
class PostLinkButton : public QAbstractButton {
public:
    explicit PostLinkButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("history_link"));
        setFont(theme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // Tab focus only, so a click does not take focus; the underline drawn in paintEvent marks
        // keyboard focus.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleDescription(QStringLiteral("Opens the post in the browser"));
    }

    void setLink(const PostLinks::Link& link) {
        url_ = link.url;
        color_ = theme::hex(link.colorHex);
        setText(link.label);
        setAccessibleName(link.label);
        updateGeometry();
        update();
    }
    const QUrl& url() const { return url_; }

    // Exactly the label's advance and height, so with the fixed policy the button is as wide as
    // its text.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(color_);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

private:
    QUrl url_;
    QColor color_;
};

namespace {

QColor grey() { return palette::grey(); }

// Makes `count` widgets from `make` at the start of `row`, after `offset` others, or removes the surplus.
template <typename Widget, typename Make>
void keepCount(QList<Widget*>& widgets, qsizetype count, QBoxLayout* row, int offset, Make make) {
    while (widgets.size() > count) delete widgets.takeLast();
    // Surplus widgets are deleted from the end. New ones go in at offset plus the number kept, so
    // with 2 kept and offset 0 the third lands at index 2, ahead of anything added to the row
    // later.
    while (widgets.size() < count) {
        Widget* widget = make();
        row->insertWidget(offset + int(widgets.size()), widget);
        widgets.append(widget);
    }
}

}  // namespace

HistoryEventCard::HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links,
                                   UrlOpener opener, bool expanded, QWidget* parent)
    : HistoryEventCard(links, std::move(opener), parent) {
    showBatch(event, dateText, expanded);
}

HistoryEventCard::HistoryEventCard(const PostLinks& links, UrlOpener opener, QWidget* parent)
    : CardFrame(parent), links_(links), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("history_card"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(12, 12, 12, 12);
    layout_->setSpacing(8);

    pillsRow_ = new QHBoxLayout();
    pillsRow_->setSpacing(6);
    // The stretch sits between the pills inserted at the front and the date, which stays at the
    // right edge.
    pillsRow_->addStretch(1);
    date_ = plainLabel(QString(), theme::font(11), palette::mutedInk(), this);
    date_->setObjectName(QStringLiteral("history_date"));
    pillsRow_->addWidget(date_);
    layout_->addLayout(pillsRow_);

    statusRow_ = new QHBoxLayout();
    statusRow_->setSpacing(6);
    linksRow_ = new QHBoxLayout();
    linksRow_->setSpacing(12);
    // Links get their own nested row, so keepCount can index them from 0 while the chevron and
    // failure label are inserted ahead of it.
    statusRow_->addLayout(linksRow_);
    statusRow_->addStretch(1);
    layout_->addLayout(statusRow_);
}

void HistoryEventCard::showBatch(const UploadEvent& event, const QString& dateText, bool expanded) {
    event_ = event;
    dateText_ = dateText;
    content_ = HistoryCardContent::of(event_, links_);
    showPills();
    date_->setText(dateText_);
    showTitle();
    showStatus();
    showErrors();
    // chevron_ exists only when the content is expandable, the same condition under which
    // showErrors built errors_.
    if (chevron_) {
        // Shown open, as the list remembers it: no turn to show.
        chevron_->setOpen(expanded, false);
        errors_->setVisible(expanded);
    }
    updateAccessibleName();
}

void HistoryEventCard::showPills() {
    keepCount(pills_, content_.platforms.size(), pillsRow_, 0, [this] { return new PlatformPillView(this); });
    for (qsizetype i = 0; i < pills_.size(); ++i) {
        const QString& key = content_.platforms.at(i);
        // Pill i shows platform i, dimmed when the content lists that key as dimmed.
        pills_.at(i)->setPlatform(key, content_.dimmed.contains(key));
    }
}

void HistoryEventCard::showTitle() {
    // No line at all for an untitled batch.
    if (event_.videoTitle.isEmpty()) {
        // exchange clears the member before the delete, so title_ is null afterwards; Qt also
        // drops a deleted widget from its layout.
        delete std::exchange(title_, nullptr);
        return;
    }
    if (!title_) {
        title_ = new ClampedLabel(QString(), theme::font(13), palette::ink(), 1, this);
        title_->setObjectName(QStringLiteral("history_title"));
        layout_->insertWidget(1, title_);
    }
    title_->setText(event_.videoTitle);
}

void HistoryEventCard::showStatus() {
    if (!content_.expandable) {
        delete std::exchange(chevron_, nullptr);
    } else if (!chevron_) {
        chevron_ = new ChevronButton(QStringLiteral("Show errors"), QStringLiteral("Hide errors"), this);
        chevron_->setObjectName(QStringLiteral("history_chevron"));
        // The click only asks; the chevron turns when the owner calls showExpanded.
        connect(chevron_, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
        statusRow_->insertWidget(0, chevron_);
    }
    if (!content_.allFailed) {
        delete std::exchange(allFailed_, nullptr);
    } else if (!allFailed_) {
        allFailed_ = plainLabel(QStringLiteral("All failed"), theme::font(11), grey(), this);
        allFailed_->setObjectName(QStringLiteral("history_all_failed"));
        // The failure label goes right after the chevron, or first when there is none.
        statusRow_->insertWidget(chevron_ ? 1 : 0, allFailed_);
    }
    // When every platform failed no links are shown, so keepCount removes every link button.
    const QList<PostLinks::Link> links = content_.allFailed ? QList<PostLinks::Link>() : content_.links;
    keepCount(linkButtons_, links.size(), linksRow_, 0, [this] {
        auto* button = new PostLinkButton(this);
        // The button's url is read at click time, so a reused button opens whatever link setLink
        // last gave it.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (opener_) opener_(button->url());
        });
        return button;
    });
    for (qsizetype i = 0; i < links.size(); ++i) linkButtons_.at(i)->setLink(links.at(i));
}

void HistoryEventCard::showErrors() {
    // Unlike the pills and links, the error block is rebuilt for every batch and starts hidden
    // until showBatch or showExpanded shows it.
    delete std::exchange(errors_, nullptr);
    if (!content_.expandable) return;
    errors_ = new QWidget(this);
    errors_->setObjectName(QStringLiteral("history_errors"));
    auto* rows = new QVBoxLayout(errors_);
    rows->setContentsMargins(0, 2, 0, 0);
    rows->setSpacing(4);
    for (const HistoryCardContent::ErrorRow& row : std::as_const(content_.errorRows)) {
        auto* line = new QHBoxLayout();
        line->setSpacing(6);
        line->addWidget(new PlatformPillView(row.platform, false, errors_), 0, Qt::AlignTop);
        if (row.text) {
            auto* text = new ClampedLabel(*row.text, theme::font(10), grey(), 3, errors_);
            text->setObjectName(QStringLiteral("history_error"));
            // Prefixed with the platform's name so a screen reader says whose error it is.
            text->setAccessibleName(PlatformPill::name(row.platform) + QStringLiteral(": ") + *row.text);
            line->addWidget(text, 1, Qt::AlignTop);
        } else {
            // A platform with no error text still gets its pill, with a stretch where the label
            // would be.
            line->addStretch(1);
        }
        rows->addLayout(line);
    }
    errors_->hide();
    layout_->addWidget(errors_);
}

// A card without a chevron counts as closed.
bool HistoryEventCard::isExpanded() const { return chevron_ && chevron_->isOpen(); }

void HistoryEventCard::setExpanded(bool expanded) {
    if (chevron_ && expanded != isExpanded()) Q_EMIT expansionRequested(expanded);
}

void HistoryEventCard::showExpanded(bool expanded) {
    // Unlike showBatch, this path turns the chevron with animation.
    if (!chevron_ || expanded == isExpanded()) return;
    chevron_->setOpen(expanded, true);
    errors_->setVisible(expanded);
    updateAccessibleName();
}

void HistoryEventCard::updateAccessibleName() {
    // The spoken name includes whether the errors are open, so it is rebuilt on every batch and
    // expansion change.
    setAccessibleName(content_.spoken(dateText_, event_.videoTitle, isExpanded()));
}

}  // namespace vellomar
