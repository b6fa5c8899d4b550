#pragma once

#include "platform/url_opener.h"
#include "stores/upload_event.h"
#include "ui/panels/card_frame.h"
#include "window/history_card_content.h"
#include "window/post_links.h"

#include <QList>

class QBoxLayout;
class QLabel;

namespace vellomar {

class ChevronButton;
class ClampedLabel;
class PlatformPillView;
class PostLinkButton;

// One upload batch of the history: pills, date, title, links, and the
// failed platforms' errors behind the chevron. Its accessible name says all
// it shows. A card can be shown another batch in place, so a long list can
// reuse the cards that scrolled out of view.
class HistoryEventCard : public CardFrame {
    Q_OBJECT
public:
    HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links, UrlOpener opener,
                     bool expanded = false, QWidget* parent = nullptr);
    // A card that shows no batch until showBatch.
    HistoryEventCard(const PostLinks& links, UrlOpener opener, QWidget* parent = nullptr);

    // Shows `event` instead, open or not, without the chevron's turn.
    void showBatch(const UploadEvent& event, const QString& dateText, bool expanded);
    const UploadEvent& event() const { return event_; }
    bool isExpanded() const;
    // Asks for the errors opened or closed; whoever keeps the card's state answers with showExpanded.
    void setExpanded(bool expanded);
    // Opens or closes the errors, with the chevron's turn.
    void showExpanded(bool expanded);

Q_SIGNALS:
    // The user asked for the errors opened or closed.
    void expansionRequested(bool expanded);

private:
    void showPills();
    void showTitle();
    void showStatus();
    void showErrors();
    void updateAccessibleName();

    PostLinks links_;
    UrlOpener opener_;
    UploadEvent event_;
    HistoryCardContent content_;
    QString dateText_;
    QBoxLayout* layout_;
    QBoxLayout* pillsRow_;
    QBoxLayout* statusRow_;
    QBoxLayout* linksRow_;
    QList<PlatformPillView*> pills_;
    QLabel* date_;
    ClampedLabel* title_ = nullptr;
    ChevronButton* chevron_ = nullptr;
    QLabel* allFailed_ = nullptr;
    QList<PostLinkButton*> linkButtons_;
    QWidget* errors_ = nullptr;
};

}  // namespace vellomar
