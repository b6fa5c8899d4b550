#pragma once

#include "ui/panels/panel_confirmation.h"
#include "ui/panels/store_notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures for the Qt values these tests compare.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QUrl& url, std::ostream* out) { *out << url.toString().toStdString(); }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) *out << '"' << text.toStdString() << "\" ";
    *out << '}';
}
inline void PrintTo(const QList<QUrl>& list, std::ostream* out) {
    *out << '{';
    for (const QUrl& url : list) *out << url.toString().toStdString() << ' ';
    *out << '}';
}

namespace vellomar::testing {

// Shows a panel at the main area's size and lets its layout settle.
template <typename Panel>
void showPanel(Panel& panel, int height = 600) {
    panel.resize(533, height);
    panel.show();
    QApplication::processEvents();
}

// Lets the saved-draft cards' looks at the disk answer: they run on the global
// pool and answer through the event loop.
inline void waitForFileChecks() {
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
}

inline QStringList texts(const QList<QLabel*>& labels) {
    QStringList result;
    for (const QLabel* label : labels) result.append(label->text());
    return result;
}

template <typename Child>
QList<Child*> direct(const QObject* parent, const QString& name = QString()) {
    return parent->findChildren<Child*>(name, Qt::FindDirectChildrenOnly);
}

// The store notices a panel shows on its current page. Where one shows in the
// empty state, the empty state's own line must not.
inline QStringList shownNotices(const QWidget& panel) {
    QStringList result;
    for (const StoreNotice* notice : panel.findChildren<StoreNotice*>()) {
        if (!notice->isVisibleTo(&panel)) continue;
        result.append(notice->notice());
        if (const QWidget* empty = panel.findChild<QWidget*>(QStringLiteral("empty_state"));
            empty && empty->isAncestorOf(notice)) {
            EXPECT_FALSE(empty->findChild<QLabel*>(QStringLiteral("empty_line"))->isVisibleTo(&panel));
        }
    }
    return result;
}

// Answers the open confirmation with its destructive action or Cancel; the
// main text must be the question.
inline void answerConfirmation(QWidget* owner, const QString& question, bool confirm) {
    auto* box = owner->findChild<QMessageBox*>(QString::fromLatin1(PanelConfirmation::objectName));
    ASSERT_NE(box, nullptr) << "no confirmation open";
    EXPECT_EQ(box->text(), question);
    // Its one sentence on one line, and the action that destroys marked apart from the way out.
    box->layout()->activate();
    const auto* sentence = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_GE(sentence->width(), sentence->fontMetrics().horizontalAdvance(sentence->text())) << question.toStdString();
    const auto face = [box](const char* name) {
        return box->findChild<QAbstractButton*>(QLatin1String(name))->palette().color(QPalette::Button);
    };
    EXPECT_NE(face("confirm_action"), face("confirm_cancel"));
    auto* button =
        box->findChild<QAbstractButton*>(confirm ? QStringLiteral("confirm_action") : QStringLiteral("confirm_cancel"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

}  // namespace vellomar::testing
