#pragma once

#include "stores/upload_event.h"
#include "ui/panels/card_frame.h"
#include "platform/url_opener.h"
#include "window/history_card_content.h"

#include <QVariantAnimation>

class QVBoxLayout;

namespace vellomar {

class SymbolButton;

// One upload batch of the history: pills, date, title, links, and the
// failed platforms' errors behind the chevron.
class HistoryEventCard : public CardFrame {
    Q_OBJECT
public:
    HistoryEventCard(const UploadEvent& event, const QString& dateText, const PostLinks& links, UrlOpener opener,
                     QWidget* parent = nullptr);

    const UploadEvent& event() const { return event_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

private:
    UploadEvent event_;
    UrlOpener opener_;
    bool expanded_ = false;
    SymbolButton* chevron_ = nullptr;
    QWidget* errors_ = nullptr;
    QVariantAnimation turn_;
};

}  // namespace vellomar
