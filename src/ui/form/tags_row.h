#pragma once

#include "ui/form/default_tags_popover.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace vellomar {

class ContentView;
class CounterLine;
class StyledTextField;

// The YouTube tags: the field, the cleaned-length counter and the button that
// opens the default tags. Typing marks the tags as the user's own; text the
// model writes (the defaults) is only shown.
class TagsRow : public QWidget {
    Q_OBJECT
public:
    explicit TagsRow(ContentView& view, QWidget* parent = nullptr);

    // The open popover, if any.
    DefaultTagsPopover* popover() const { return popover_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void followTags();
    void followPopoverFlag();

    ContentView& view_;
    StyledTextField* field_;
    QToolButton* defaultsButton_;
    CounterLine* counter_;
    QPointer<DefaultTagsPopover> popover_;
};

}  // namespace vellomar
