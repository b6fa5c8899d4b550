#pragma once

#include "stores/draft.h"
#include "ui/panels/card_frame.h"
#include "window/saved_draft_card_content.h"

#include <functional>

namespace vellomar {

class ChevronButton;

// One saved draft: pills, date, delete, video, "Edit Post", a warning when its
// files moved, and the texts it holds behind the chevron. Its accessible name
// says all it shows.
class SavedDraftCard : public CardFrame {
    Q_OBJECT
public:
    SavedDraftCard(const Draft& draft, const QString& dateText, std::function<void()> onEdit,
                   std::function<void()> onDelete, bool expanded = false, QWidget* parent = nullptr);

    const Draft& draft() const { return draft_; }
    bool isExpanded() const;
    // Asks for the details opened or closed; whoever keeps the card's state answers with showExpanded.
    void setExpanded(bool expanded);
    // Opens or closes the details, with the chevron's turn.
    void showExpanded(bool expanded);
    bool filesMissing() const { return filesMissing_; }
    // Looks at the draft's files on disk, off the GUI thread; filesMissing and
    // the warning follow when the answer comes. The list looks each time the
    // card comes into view.
    void checkFiles();

Q_SIGNALS:
    // The user asked for the details opened or closed.
    void expansionRequested(bool expanded);

private:
    void showFilesMissing(bool missing);
    void updateAccessibleName();

    Draft draft_;
    SavedDraftCardContent content_;
    QString dateText_;
    bool filesMissing_ = false;
    int checks_ = 0;
    ChevronButton* chevron_;
    QWidget* warning_;
    QWidget* details_;
};

}  // namespace vellomar
