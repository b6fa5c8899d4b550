#include "ui/main_window/copy_button.h"

#include "ui/look/theme.h"
#include "window/scheduler.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vellomar {

CopyButton::CopyButton(Scheduler& scheduler, QWidget* parent)
    : TextButton(QStringLiteral("Copy"), theme::font(9, QFont::Medium), theme::hex(QStringLiteral("#EF4444"), 0.7),
                 parent),
      scheduler_(scheduler) {
    setObjectName(QStringLiteral("copy_button"));
    setAccessibleName(QStringLiteral("Copy"));
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

void CopyButton::copy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(message_);
    setCopied(true);
    // Each click has its own reset, at its own time.
    scheduler_.schedule(std::chrono::milliseconds(1500), this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied) {
    copied_ = copied;
    setText(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy"));
    setAccessibleName(text());
    setColor(copied ? theme::hex(QStringLiteral("#22c55e"), 0.9) : theme::hex(QStringLiteral("#EF4444"), 0.7));
    updateGeometry();
}

}  // namespace vellomar
