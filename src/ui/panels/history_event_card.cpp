#include "ui/panels/history_event_card.h"

#include "ui/controls/plain_label.h"
#include "ui/look/motion.h"
#include "ui/look/theme.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/platform_pill_view.h"
#include "ui/panels/symbol_view.h"

#include "core/models/platform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellomar {
namespace {

const motion::Spring chevronSpring{std::chrono::milliseconds(250), 0.7};

QString platformName(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    return platform ? displayName(*platform) : key;
}

}  // namespace

HistoryEventCard::HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links,
                                   UrlOpener opener, QWidget* parent)
    : CardFrame(parent), event_(event), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("history_card"));
    const HistoryCardContent content = HistoryCardContent::of(event_, links);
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
        chevron_ = new SymbolButton(QStringLiteral("chevron.right"), 9, grey, this);
        chevron_->setObjectName(QStringLiteral("history_chevron"));
        chevron_->setAccessibleName(QStringLiteral("Show errors"));
        connect(chevron_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
        status->addWidget(chevron_);
        connect(&turn_, &QVariantAnimation::valueChanged, chevron_,
                [this](const QVariant& value) { chevron_->setRotation(value.toDouble()); });
    }
    if (content.allFailed) {
        auto* failed = plainLabel(QStringLiteral("All failed"), theme::font(11), grey, this);
        failed->setObjectName(QStringLiteral("history_all_failed"));
        status->addWidget(failed);
    } else {
        auto* linksRow = new QHBoxLayout();
        linksRow->setSpacing(12);
        for (const PostLinks::Link& link : content.links) {
            QPushButton* button = PanelChrome::textButton(link.label, theme::font(12, QFont::Medium),
                                                          theme::hex(link.colorHex), this);
            button->setObjectName(QStringLiteral("history_link"));
            button->setAccessibleName(link.label);
            button->setAccessibleDescription(QStringLiteral("Opens the post in the browser"));
            const QUrl url = link.url;
            connect(button, &QPushButton::clicked, this, [this, url] {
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
                text->setAccessibleName(platformName(row.platform) + QStringLiteral(": ") + *row.text);
                line->addWidget(text, 1, Qt::AlignTop);
            } else {
                line->addStretch(1);
            }
            rows->addLayout(line);
        }
        errors_->hide();
        layout->addWidget(errors_);
    }
}

void HistoryEventCard::setExpanded(bool expanded) {
    if (!chevron_ || expanded == expanded_) return;
    expanded_ = expanded;
    chevron_->setAccessibleName(expanded_ ? QStringLiteral("Hide errors") : QStringLiteral("Show errors"));
    errors_->setVisible(expanded_);
    motion::animate(turn_, chevron_->rotation(), expanded_ ? 90.0 : 0.0, motion::duration(chevronSpring),
                    motion::springCurve(chevronSpring));
}

}  // namespace vellomar
