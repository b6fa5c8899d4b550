#pragma once

#include "window/form_rules.h"

#include <QList>
#include <functional>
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

    // Whether a box is open is window state of its platform, which the box header flips.
    struct Box {
        AdvancedBox* box;
        Platform platform;
    };

    AdvancedBox* addBox(FormItem kind, const QString& badge, Platform platform,
                        QList<QWidget*> (*makeContent)(ContentView&, QWidget*), const char* name);
    void followBoxes();
    void followSelection();
    void followUploads();

    ContentView& view_;
    QVBoxLayout* layout_;
    QList<Item> items_;
    QList<Box> boxes_;
};

}  // namespace vellomar
