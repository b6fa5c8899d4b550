#include "ui/panels/history_event_card.h"

#include "ui/controls/plain_label.h"
#include "ui/look/theme.h"
#include "ui/panels/chevron_button.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/platform_pill_view.h"

#include "window/platform_pill.h"

#include <QHBoxLayout>
#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vellomar {
namespace {

// A post's link: only its label, in the platform's colour, underlined while it
// has the keyboard focus. Painted by itself: cheap to build for every card
// that scrolls into view.
class PostLinkButton : public QAbstractButton {
public:
    PostLinkButton(const QString& label, const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setText(label);
        setFont(theme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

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
    QColor color_;
};

}  // namespace

HistoryEventCard::HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links,
                                   UrlOpener opener, bool expanded, QWidget* parent)
    : CardFrame(parent),
      event_(event),
      content_(HistoryCardContent::of(event_, links)),
      dateText_(dateText),
      opener_(std::move(opener)) {
    setObjectName(QStringLiteral("history_card"));
    const HistoryCardContent& content = content_;
    const QColor grey = theme::hex(QStringLiteral("#6B7280"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* pills = new QHBoxLayout();
    pills->setSpacing(6);
    for (const QString& key : content.platforms) {
        pills->addWidget(new PlatformPillView(key, content.dimmed.contains(key), this));
    }
    pills->addStretch(1);
    auto* date = plainLabel(dateText, theme::font(11), theme::hex(QStringLiteral("#1a6a85")), this);
    date->setObjectName(QStringLiteral("history_date"));
    pills->addWidget(date);
    layout->addLayout(pills);

    if (!event_.videoTitle.isEmpty()) {
        auto* title = new ClampedLabel(event_.videoTitle, theme::font(13), theme::hex(QStringLiteral("#0a2a35")), 1, this);
        title->setObjectName(QStringLiteral("history_title"));
        layout->addWidget(title);
    }

    auto* status = new QHBoxLayout();
    status->setSpacing(6);
    if (content.expandable) {
        chevron_ = new ChevronButton(QStringLiteral("Show errors"), QStringLiteral("Hide errors"), this);
        chevron_->setObjectName(QStringLiteral("history_chevron"));
        connect(chevron_, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
        status->addWidget(chevron_);
    }
    if (content.allFailed) {
        auto* failed = plainLabel(QStringLiteral("All failed"), theme::font(11), grey, this);
        failed->setObjectName(QStringLiteral("history_all_failed"));
        status->addWidget(failed);
    } else {
        auto* linksRow = new QHBoxLayout();
        linksRow->setSpacing(12);
        for (const PostLinks::Link& link : content.links) {
            auto* button = new PostLinkButton(link.label, theme::hex(link.colorHex), this);
            button->setObjectName(QStringLiteral("history_link"));
            button->setAccessibleName(link.label);
            button->setAccessibleDescription(QStringLiteral("Opens the post in the browser"));
            const QUrl url = link.url;
            connect(button, &QAbstractButton::clicked, this, [this, url] {
                if (opener_) opener_(url);
            });
            linksRow->addWidget(button);
        }
        status->addLayout(linksRow);
    }
    status->addStretch(1);
    layout->addLayout(status);

    if (content.expandable) {
        errors_ = new QWidget(this);
        errors_->setObjectName(QStringLiteral("history_errors"));
        auto* rows = new QVBoxLayout(errors_);
        rows->setContentsMargins(0, 2, 0, 0);
        rows->setSpacing(4);
        for (const HistoryCardContent::ErrorRow& row : content.errorRows) {
            auto* line = new QHBoxLayout();
            line->setSpacing(6);
            line->addWidget(new PlatformPillView(row.platform, false, errors_), 0, Qt::AlignTop);
            if (row.text) {
                auto* text = new ClampedLabel(*row.text, theme::font(10), grey, 3, errors_);
                text->setObjectName(QStringLiteral("history_error"));
                text->setAccessibleName(PlatformPill::name(row.platform) + QStringLiteral(": ") + *row.text);
                line->addWidget(text, 1, Qt::AlignTop);
            } else {
                line->addStretch(1);
            }
            rows->addLayout(line);
        }
        // Built open, as the list remembers it: no turn to show.
        errors_->setVisible(expanded);
        chevron_->setOpen(expanded, false);
        layout->addWidget(errors_);
    }
    updateAccessibleName();
}

bool HistoryEventCard::isExpanded() const { return chevron_ && chevron_->isOpen(); }

void HistoryEventCard::setExpanded(bool expanded) {
    if (!chevron_ || expanded == isExpanded()) return;
    chevron_->setOpen(expanded, true);
    errors_->setVisible(expanded);
    updateAccessibleName();
    Q_EMIT expandedChanged(expanded);
}

void HistoryEventCard::updateAccessibleName() {
    setAccessibleName(content_.spoken(dateText_, event_.videoTitle, isExpanded()));
}

}  // namespace vellomar
