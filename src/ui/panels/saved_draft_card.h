#pragma once

#include "stores/draft.h"
#include "ui/panels/card_frame.h"

#include <QVariantAnimation>

#include <functional>

class QLabel;

namespace vellomar {

class SymbolButton;

// One saved draft: pills, date, delete, video, "Edit Post", a warning when its
// files moved, and the texts it holds behind the chevron.
class SavedDraftCard : public CardFrame {
    Q_OBJECT
public:
    SavedDraftCard(const Draft& draft, const QString& dateText, std::function<void()> onEdit,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

    const Draft& draft() const { return draft_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool filesMissing() const { return filesMissing_; }
    // Looks at the draft's files again; the card does so when it is built.
    void checkFiles();

private:
    Draft draft_;
    bool expanded_ = false;
    bool filesMissing_ = false;
    SymbolButton* chevron_;
    QWidget* warning_;
    QWidget* details_;
    QVariantAnimation turn_;
};

}  // namespace vellomar
