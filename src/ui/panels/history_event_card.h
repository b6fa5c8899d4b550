#pragma once

#include "stores/upload_event.h"
#include "ui/panels/card_frame.h"
#include "platform/url_opener.h"
#include "window/history_card_content.h"

namespace vellomar {

class ChevronButton;

// One upload batch of the history: pills, date, title, links, and the
// failed platforms' errors behind the chevron. Its accessible name says all
// it shows.
class HistoryEventCard : public CardFrame {
    Q_OBJECT
public:
    HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links, UrlOpener opener,
                     bool expanded = false, QWidget* parent = nullptr);

    const UploadEvent& event() const { return event_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

Q_SIGNALS:
    // The errors were opened or closed.
    void expandedChanged(bool expanded);

private:
    void updateAccessibleName();

    UploadEvent event_;
    HistoryCardContent content_;
    QString dateText_;
    UrlOpener opener_;
    ChevronButton* chevron_ = nullptr;
    QWidget* errors_ = nullptr;
};

}  // namespace vellomar
