#pragma once

#include "core/described_error.h"

namespace vellomar {

class KeychainError : public DescribedError {
public:
    // unreachable: an item the caller needs read as absent while the keyring
    // was locked or not running, so it may well be there; its status is 0.
    enum class Case { saveFailed, deleteFailed, unreachable };

    static KeychainError saveFailed(int status) {
        return {Case::saveFailed, status, QStringLiteral("Keychain write failed (OSStatus %1)").arg(status)};
    }
    static KeychainError deleteFailed(int status) {
        return {Case::deleteFailed, status, QStringLiteral("Keychain delete failed (OSStatus %1)").arg(status)};
    }
    static KeychainError unreachable() {
        return {Case::unreachable, 0,
                QStringLiteral("The system keyring is locked or not available \u2014 unlock it, then try again.")};
    }

    Case errorCase() const { return case_; }
    int status() const { return status_; }

private:
    KeychainError(Case errorCase, int status, const QString& text)
        : DescribedError(text), case_(errorCase), status_(status) {}

    Case case_;
    int status_;
};

}  // namespace vellomar
