/*
 * Reads a JSON object answer one key at a time and turns every shape the caller did not expect
 * into a JsonDecodingError. parse checks the whole body once. Each accessor then looks up a single
 * key and tells an absent or null member apart from one of the wrong type, and the error text
 * quotes only the key.
 */
#include "backends/json_answer.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace vellomar {
namespace {

[[noreturn]] void missing(const char* key) {
    throw JsonDecodingError(QStringLiteral("The answer could not be read: \"%1\" is missing.").arg(QLatin1String(key)));
}

[[noreturn]] void mistyped(const char* key, const char* expected) {
    throw JsonDecodingError(QStringLiteral("The answer could not be read: \"%1\" is not %2.")
                                .arg(QLatin1String(key), QLatin1String(expected)));
}

}  // namespace

JsonAnswer JsonAnswer::parse(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A valid array or scalar document is refused too, so every accessor can assume it holds an
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw JsonDecodingError(QStringLiteral("The answer could not be read: it is not a JSON object."));
    }
    return JsonAnswer(document.object());
}

QString JsonAnswer::requiredString(const char* key) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    // A JSON null counts as missing, the same as an absent key.
    if (value.isUndefined() || value.isNull()) {
        missing(key);
    }
    if (!value.isString()) {
        mistyped(key, "a string");
    }
    return value.toString();
}

std::optional<QString> JsonAnswer::optionalString(const char* key) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    // Here null and absence both give nullopt, but a present value of another type still throws.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        mistyped(key, "a string");
    }
    return value.toString();
}

std::int64_t JsonAnswer::requiredInteger(const char* key) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        missing(key);
    }
    // Qt reads integers beyond 2^53 as doubles; anything fractional or out of range is refused.
    const double number = value.toDouble();
    // Worked: 3600.0 passes and gives 3600; 3600.5 fails the trunc check; "3600" is a string, so
    // isDouble is false; 1e16 is above the 9e15 bound and is refused before the cast.
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15) {
        mistyped(key, "a whole number");
    }
    return static_cast<std::int64_t>(number);
}

}  // namespace vellomar
