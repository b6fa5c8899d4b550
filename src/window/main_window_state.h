#pragma once

#include "core/models/platform.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace vellomar {

class ContentView;
class Scheduler;
class SettingsNavigator;

// What the main window's frame decides beyond ContentView: the overall
// progress and the window title, the main button's face and press, the
// save-draft and menu buttons, writing a row's selection, reordering the rows,
// cancel-all and the two keyboard shortcuts. The widgets draw from it and
// forward to it. Main thread only.
class MainWindowState : public QObject {
    Q_OBJECT
public:
    enum class MainButtonFace { idle, success, failed, partial, cancelled };

    MainWindowState(ContentView& view, Scheduler& scheduler, SettingsNavigator& settings, QObject* parent = nullptr);

    ContentView& view() const { return view_; }

    // --- Overall progress and title ---
    // The integer mean over the selected platforms; TikTok counts in the divisor with 0.
    int overallProgress() const;
    QString windowTitle() const;
    // The bar stands in for the buttons while a platform of the batch uploads.
    bool showsOverallBar() const;
    // Cancels every platform of the selection, as it is now, that is uploading.
    void cancelAll();

    // --- Main and save-draft buttons ---
    MainButtonFace mainButtonFace() const;
    QString mainButtonText() const;
    QString mainButtonSymbol() const;
    bool mainButtonEnabled() const;
    // Clears a finished batch, or starts an upload.
    void pressMainButton();
    // Ctrl+U: presses the main button when it is shown and enabled.
    void uploadShortcut();
    bool saveDraftEnabled() const;
    QString saveDraftSymbol() const;
    // Saves the draft, or with nothing to save opens the saved drafts.
    void pressSaveDraft();
    // The gear: opens the menu on the saved drafts, or closes it and any panel.
    void toggleMenu();
    // Ctrl+O: the video picker, unless a batch is starting or uploading.
    bool openFileAllowed() const;
    void openFileShortcut();

    // --- Platform rows ---
    // The rows, in the drag's working order while one runs.
    QList<Platform> rows() const;
    // A batch is being started or uploading: rows neither select nor move.
    bool rowsLocked() const;
    // A row's click asked for `selected`. Unconnected platforms open their settings tab instead,
    // also while a batch runs.
    void setRowSelected(Platform platform, bool selected);
    // One step of a reorder drag: where it started and how far it has travelled,
    // with the rows' laid-out heights.
    void dragChanged(double startY, double translationY, const QMap<Platform, double>& rowHeights);
    void dragEnded();

Q_SIGNALS:
    // Anything the sidebar, the status bar or the title draw from may have changed.
    void changed();
    void overallProgressChanged();
    void windowTitleChanged();

private:
    void refresh();
    bool allSelectedDone() const;
    // The batch is over and every selected platform still shows its result: a
    // result dismissed from its card leaves its platform with nothing to show.
    bool showsFinishedBatch() const;

    ContentView& view_;
    Scheduler& scheduler_;
    SettingsNavigator& settings_;
    int lastOverall_ = 0;
    QString lastTitle_;
};

}  // namespace vellomar
