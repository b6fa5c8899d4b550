// Loaded into the real program (LD_PRELOAD) to act as its user: it drops a
// video, types, presses buttons by their object names and prints what the
// window shows, one "driver: …" line at a time. VELLOMAR_DRIVER says what to do:
//   upload:VIDEO          fill the form with VIDEO and press Upload; "driver: uploading" once
//                         one platform has failed and another is still uploading
//   upload-ask:VIDEO      the same, then Ctrl+Q: "driver: asking" once the quit question is up
//   clear-history         open History and confirm Clear All
//   reset-analytics       open Stats and confirm Reset
//   show-tiktok           switch "Show TikTok" on in the settings window
//   open-history          open History: "driver: notice: TEXT" whenever what its empty page says changes
// Every mode prints "driver: banner: TEXT" whenever the window's error text changes.

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

void say(const QString& line) {
    std::printf("driver: %s\n", qPrintable(line));
    std::fflush(stdout);
}

QWidget* named(const QString& name, bool visibleOnly = true) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* widget : top->findChildren<QWidget*>(name)) {
            if (!visibleOnly || widget->isVisible()) return widget;
        }
        if (top->objectName() == name && (!visibleOnly || top->isVisible())) return top;
    }
    return nullptr;
}

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// One step after another, each tried every 50 ms until it reports done.
class Script : public QObject {
public:
    explicit Script(QList<std::function<bool()>> steps)
        : QObject(QCoreApplication::instance()), steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(50);
    }

private:
    void tick() {
        reportBanner();
        while (next_ < steps_.size() && steps_[next_]()) ++next_;
    }
    void reportBanner() {
        QString shown;
        for (const QString& name : {QStringLiteral("menu_error_banner"), QStringLiteral("error_banner")}) {
            if (QWidget* banner = named(name)) {
                shown = banner->findChild<QLabel*>(name + QStringLiteral("_text"))->text();
                break;
            }
        }
        if (shown != banner_) {
            banner_ = shown;
            if (!shown.isEmpty()) say(QStringLiteral("banner: ") + shown);
        }
    }

    QList<std::function<bool()>> steps_;
    qsizetype next_ = 0;
    QTimer timer_;
    QString banner_;
};

bool press(const QString& name) {
    auto* button = qobject_cast<QAbstractButton*>(named(name));
    if (!button || !button->isEnabled()) return false;
    click(button);
    return true;
}

bool confirm() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(top) && top->isVisible()) {
            if (auto* action = top->findChild<QAbstractButton*>(QStringLiteral("confirm_action"))) {
                click(action);
                return true;
            }
        }
    }
    return false;
}

QList<std::function<bool()>> uploadSteps(const QString& video) {
    return {
        [] { return named(QStringLiteral("upload_form")) != nullptr; },
        [video] {
            QWidget* zone = named(QStringLiteral("video_drop_zone"));
            if (!zone) return false;
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(video)});
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(zone, &enter);
            QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(zone, &drop);
            return true;
        },
        [] {
            for (const char* field : {"title_field", "caption_field"}) {
                QWidget* widget = named(QString::fromLatin1(field));
                if (!widget) return false;
                click(widget);
                QTest::keyClicks(widget, QStringLiteral("Harbour at night"));
            }
            return true;
        },
        [] { return press(QStringLiteral("upload_button")); },
        [] {
            QWidget* failed = nullptr;
            QWidget* uploading = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                for (QWidget* card : top->findChildren<QWidget*>()) {
                    if (!card->objectName().startsWith(QStringLiteral("platform_card_"))) continue;
                    if (card->accessibleName().contains(QStringLiteral("failed"))) failed = card;
                    if (card->accessibleName().contains(QStringLiteral("uploading"))) uploading = card;
                }
            }
            if (!failed || !uploading) return false;
            say(QStringLiteral("uploading: ") + uploading->accessibleName() + QStringLiteral(" / ") +
                failed->accessibleName());
            return true;
        },
    };
}

void start() {
    const QString mode = qEnvironmentVariable("VELLOMAR_DRIVER");
    const QString argument = mode.section(u':', 1);
    QList<std::function<bool()>> steps;
    if (mode.startsWith(QStringLiteral("upload:"))) {
        steps = uploadSteps(argument);
    } else if (mode.startsWith(QStringLiteral("upload-ask:"))) {
        steps = uploadSteps(argument);
        steps.append([] {
            QTest::keyClick(named(QStringLiteral("sidebar"))->window(), Qt::Key_Q, Qt::ControlModifier);
            return true;
        });
        steps.append([] {
            if (!named(QStringLiteral("quit_question"))) return false;
            say(QStringLiteral("asking"));
            return true;
        });
    } else if (mode == QStringLiteral("clear-history") || mode == QStringLiteral("reset-analytics")) {
        const QString entry =
            mode == QStringLiteral("clear-history") ? QStringLiteral("menu_history") : QStringLiteral("menu_stats");
        steps = {
            [] { return named(QStringLiteral("upload_form")) || named(QStringLiteral("sidebar")); },
            [] { return press(QStringLiteral("menu_button")); },
            [entry] { return press(entry); },
            [] { return press(QStringLiteral("panel_action")); },
            [] { return confirm(); },
            [] {
                say(QStringLiteral("confirmed"));
                return true;
            },
        };
    } else if (mode == QStringLiteral("open-history")) {
        steps = {
            [] { return press(QStringLiteral("menu_button")); },
            [] { return press(QStringLiteral("menu_history")); },
            // Said again whenever it changes: the history is opened after the first frame.
            [said = QString()]() mutable {
                // A store's notice stands in the empty page when the history cannot be read.
                auto* line = qobject_cast<QLabel*>(named(QStringLiteral("store_notice_text")));
                if (!line || !line->isVisible()) {
                    line = qobject_cast<QLabel*>(named(QStringLiteral("empty_line")));
                }
                if (line && line->text().remove(QChar(0x200B)) != said) {
                    said = line->text().remove(QChar(0x200B));
                    say(QStringLiteral("notice: ") + said);
                }
                return false;
            },
        };
    } else if (mode == QStringLiteral("show-tiktok")) {
        steps = {
            [] { return named(QStringLiteral("sidebar")) != nullptr; },
            // Ctrl+, as the window's shortcut takes it; a bare X server may never make the window active.
            [] {
                for (auto* shortcut : named(QStringLiteral("sidebar"))->window()->findChildren<QShortcut*>()) {
                    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Comma)) {
                        QMetaObject::invokeMethod(shortcut, "activated");
                        return true;
                    }
                }
                return false;
            },
            [] {
                // Its tab need not be the one on top.
                auto* toggle = qobject_cast<QAbstractButton*>(named(QStringLiteral("show_tiktok"), false));
                if (!toggle) return false;
                toggle->toggle();
                say(QStringLiteral("tiktok shown"));
                return true;
            },
        };
    }
    if (!steps.isEmpty()) new Script(std::move(steps));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
