#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellomar {

class UploadViewModel;

// One platform's chip in the status bar: its connection and upload at a glance.
struct StatusChip {
    QString label;
    QString dotHex;
    QString textHex;
    double textOpacity = 1;
    // The dot pulses while the platform uploads, connected or not.
    bool pulses = false;
    // The whole sentence where the label is only its gist; else empty.
    QString toolTip;

    // A platform that is not connected reads "Not connected" whatever its
    // progress, or "Keyring locked" when the keyring could not be read, as
    // the account may well be there; one whose connection is not known yet
    // (none) reads "Checking…" until it has some progress to show.
    static StatusChip of(std::optional<bool> configured, bool keyringReachable, const UploadProgress& progress);
    // The chips shown, in their fixed order: Instagram and YouTube always,
    // Facebook, LinkedIn and TikTok as the visibility flags say.
    static QList<Platform> shown(const UploadViewModel& form);
};

}  // namespace vellomar
