#pragma once

#include <QString>

#include <optional>

namespace vellomar {

// A backend's current report on its upload; replaced whole at every step.
struct BackendProgress {
    QString status = QStringLiteral("idle");
    int percent = 0;
    QString message;
    QString url;
    std::optional<QString> rawError;

    static BackendProgress initial() { return {}; }

    friend bool operator==(const BackendProgress&, const BackendProgress&) = default;
};

}  // namespace vellomar
