/*
 * Chooses a platform's status chip, meaning its label, colours, opacity and pulse, from the
 * configuration state, keyring reachability and upload progress. The checks run in order: unknown
 * configuration while idle, then unconfigured with the keyring unreachable, then unconfigured, and
 * finally the progress kind. shown lists which platforms get a chip, based on the form's
 * visibility flags.
 */
#include "window/status_chip.h"

#include "core/keychain/keychain_error.h"
#include "window/upload_view_model.h"
#include "window/window_palette.h"

namespace vellomar {

StatusChip StatusChip::of(std::optional<bool> configured, bool keyringReachable, const UploadProgress& progress) {
    const QString green = window_palette::liveGreen;
    const QString grey = window_palette::quietGrey;
    const QString plain = window_palette::mutedInk;
    const QString red = window_palette::alarmRed;
    StatusChip chip;
    // Set before any early return, so the pulse follows the upload even on the "Not connected"
    // chip.
    chip.pulses = progress.isUploading();
    // With an unknown configuration and an upload under way, this check fails and the code falls
    // through to the progress switch.
    if (!configured.has_value() && progress.kind() == UploadProgress::Kind::idle) {
        // The start has not asked the keyring yet: neither connected nor not.
        chip.label = QStringLiteral("Checking\u2026");
        chip.dotHex = grey;
        chip.textHex = plain;
        return chip;
    }
    // `configured == false` holds only for a known false; an empty optional compares unequal. An
    // unreachable keyring takes precedence over plain "Not connected".
    if (configured == false && !keyringReachable) {
        chip.label = QStringLiteral("Keyring locked");
        chip.toolTip = *KeychainError::unreachable().errorDescription();
        chip.dotHex = grey;
        chip.textHex = grey;
        return chip;
    }
    if (configured == false) {
        chip.label = QStringLiteral("Not connected");
        chip.dotHex = grey;
        chip.textHex = grey;
        return chip;
    }
    switch (progress.kind()) {
    case UploadProgress::Kind::uploading:
        // The percent is inserted as it is: 42 gives "42%".
        chip.label = QStringLiteral("%1%").arg(progress.percent());
        chip.dotHex = green;
        chip.textHex = plain;
        break;
    case UploadProgress::Kind::done:
        chip.label = QStringLiteral("Done");
        chip.dotHex = green;
        chip.textHex = green;
        // Only done and failed set their text opacity here; the other states keep the chip's
        // default.
        chip.textOpacity = 0.9;
        break;
    case UploadProgress::Kind::failed:
        chip.label = QStringLiteral("Failed");
        chip.dotHex = red;
        chip.textHex = red;
        chip.textOpacity = 0.9;
        break;
    case UploadProgress::Kind::idle:
        // Idle reaches this case only with a known configuration, because an unknown one that is
        // idle returned earlier.
        chip.label = QStringLiteral("Connected");
        chip.dotHex = green;
        chip.textHex = plain;
        break;
    case UploadProgress::Kind::cancelled:
        chip.label = QStringLiteral("Cancelled");
        chip.dotHex = grey;
        chip.textHex = plain;
        break;
    }
    return chip;
}

QList<Platform> StatusChip::shown(const UploadViewModel& form) {
    QList<Platform> platforms;
    // Instagram and YouTube are always listed; Facebook, LinkedIn and TikTok follow the form's
    // visibility, all in this fixed order.
    if (form.facebookVisible()) {
        platforms.append(Platform::facebook);
    }
    platforms.append(Platform::instagram);
    if (form.linkedinVisible()) {
        platforms.append(Platform::linkedin);
    }
    platforms.append(Platform::youtube);
    if (form.tiktokVisible()) {
        platforms.append(Platform::tiktok);
    }
    return platforms;
}

}  // namespace vellomar
