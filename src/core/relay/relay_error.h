#pragma once

#include "core/described_error.h"

namespace vellomar {

// A refusal or an unusable answer of the relay server; its message is the user text.
class RelayError : public DescribedError {
public:
    explicit RelayError(const QString& message) : DescribedError(message), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace vellomar
