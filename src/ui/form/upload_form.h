#pragma once

#include "window/form_rules.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vellomar {

class AdvancedBox;
class ContentView;

// The upload form: the rows and Advanced boxes the selected platforms call
// for, in their fixed order; an item whose platform uploads is dimmed and inert.
class UploadForm : public QWidget {
    Q_OBJECT
public:
    explicit UploadForm(ContentView& view, QWidget* parent = nullptr);

private:
    struct Item {
        FormItem kind;
        QWidget* widget;
        int topPadding;
        int bottomPadding;
    };

    AdvancedBox* addBox(FormItem kind, const QString& badge, bool (ContentView::*isOpen)() const,
                        void (ContentView::*setOpen)(bool), void (ContentView::*openChanged)(),
                        QList<QWidget*> (*makeContent)(ContentView&, QWidget*), const char* name);
    void followSelection();
    void followUploads();

    ContentView& view_;
    QVBoxLayout* layout_;
    QList<Item> items_;
};

}  // namespace vellomar
