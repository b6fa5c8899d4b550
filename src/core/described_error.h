#pragma once

#include "platform/secret_redaction.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace vellomar {

// Base of this program's own error kinds (platform errors, KeychainError,
// RelayError): each carries the sentence the user sees, which may be absent.
class DescribedError : public std::runtime_error {
public:
    explicit DescribedError(std::optional<QString> description)
        : std::runtime_error(description.value_or(QString()).toStdString()), description_(std::move(description)) {}

    const std::optional<QString>& errorDescription() const { return description_; }

private:
    std::optional<QString> description_;
};

// The sentence an error carries, else its own description, as it came: what
// a decision (retry, classify) reads inside a backend. Never shown as it is.
inline QString describedText(const std::exception& error) {
    if (const auto* described = dynamic_cast<const DescribedError*>(&error)) {
        if (described->errorDescription()) {
            return *described->errorDescription();
        }
    }
    return QString::fromUtf8(error.what());
}

// The same text made for the user: no credential survives in it.
inline QString userText(const std::exception& error) { return redactSecrets(describedText(error)); }

}  // namespace vellomar
