#pragma once

#include "core/described_error.h"

namespace vellomar {

class KeychainError : public DescribedError {
public:
    enum class Case { saveFailed, deleteFailed };

    static KeychainError saveFailed(int status) {
        return {Case::saveFailed, status, QStringLiteral("Keychain write failed (OSStatus %1)").arg(status)};
    }
    static KeychainError deleteFailed(int status) {
        return {Case::deleteFailed, status, QStringLiteral("Keychain delete failed (OSStatus %1)").arg(status)};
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
