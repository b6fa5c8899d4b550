/*
 * Reads a parsed JSON object by key with type checks, and turns every missing or wrongly typed
 * member into a JsonDecodingError that names the member by its dotted path. parse makes the root
 * record with an empty path. object, optionalObject and objects make child records whose path
 * extends the parent's, so a fault deep inside is reported as "items[2].size". Required readers go
 * through required and optional readers through optional, and both treat null as absent. textIfAny
 * is the only reader that never throws.
 */
#include "platform/json/json_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

namespace vellomar {
namespace {

std::optional<std::int64_t> wholeNumber(const QJsonValue& value) {
    // isDouble holds for every JSON number, whole or not, so only booleans, text, arrays, objects
    // and null are refused at this step.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // Qt keeps JSON integers as 64-bit integers when they fit; toInteger refuses
    // fractions and doubles out of range by returning the default.
    constexpr std::int64_t sentinel = std::numeric_limits<std::int64_t>::min();
    const std::int64_t number = value.toInteger(sentinel);
    // The sentinel is also a real value, because the JSON number -9223372036854775808 converts to
    // it. The double tells that case from a refusal: 2.5 also yields the sentinel, but its double
    // 2.5 differs, so it is rejected.
    if (number == sentinel && value.toDouble() != static_cast<double>(sentinel)) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

JsonRecord JsonRecord::parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Qt's message and offset are dropped, so the caller only learns that parsing failed.
    if (error.error != QJsonParseError::NoError) {
        throw JsonDecodingError("it is not valid JSON");
    }
    // A top-level array or scalar parses but is refused, because every reader here works on an
    // object.
    if (!document.isObject()) {
        throw JsonDecodingError("it is not a JSON object");
    }
    return JsonRecord(document.object());
}

JsonRecord::JsonRecord(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

// The root's empty path leaves its keys bare. In a child at "owner", the key "name" becomes
// "owner.name".
QString JsonRecord::where(const QString& key) const { return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key; }

void JsonRecord::wrongType(const QString& key, const char* expected) const {
    throw JsonDecodingError("\"" + where(key).toStdString() + "\" is not " + expected);
}

QJsonValue JsonRecord::required(const QString& key) const {
    const auto found = object_.constFind(key);
    // An explicit null gets the same "is missing" error as an absent key.
    if (found == object_.constEnd() || found->isNull()) {
        throw JsonDecodingError("\"" + where(key).toStdString() + "\" is missing");
    }
    return *found;
}

std::optional<QJsonValue> JsonRecord::optional(const QString& key) const {
    const auto found = object_.constFind(key);
    if (found == object_.constEnd() || found->isNull() || found->isUndefined()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<QJsonValue> JsonRecord::optional(const QString& key, bool (QJsonValue::*is)() const,
                                               const char* expected) const {
    const auto value = optional(key);
    // The type test is called through the member pointer, so a present member of the wrong type
    // throws instead of reading as absent, for example "count": "3" checked with isBool.
    if (value && !((*value).*is)()) {
        wrongType(key, expected);
    }
    return value;
}

QString JsonRecord::string(const QString& key) const {
    const QJsonValue value = required(key);
    if (!value.isString()) {
        wrongType(key, "text");
    }
    return value.toString();
}

std::optional<QString> JsonRecord::optionalString(const QString& key) const {
    const auto value = optional(key, &QJsonValue::isString, "text");
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::int64_t JsonRecord::integer(const QString& key) const {
    const auto number = wholeNumber(required(key));
    if (!number) {
        wrongType(key, "a whole number");
    }
    return *number;
}

// The type is checked with wholeNumber here, not through the type-test overload, because no
// QJsonValue test tells a whole number from a fraction.
std::optional<std::int64_t> JsonRecord::optionalInteger(const QString& key) const {
    const auto value = optional(key);
    if (!value) {
        return std::nullopt;
    }
    const auto number = wholeNumber(*value);
    if (!number) {
        wrongType(key, "a whole number");
    }
    return number;
}

JsonRecord JsonRecord::object(const QString& key) const {
    const QJsonValue value = required(key);
    if (!value.isObject()) {
        wrongType(key, "an object");
    }
    return JsonRecord(value.toObject(), where(key));
}

std::optional<JsonRecord> JsonRecord::optionalObject(const QString& key) const {
    const auto value = optional(key, &QJsonValue::isObject, "an object");
    return value ? std::optional(JsonRecord(value->toObject(), where(key))) : std::nullopt;
}

std::vector<JsonRecord> JsonRecord::objects(const QString& key) const {
    const QJsonValue value = required(key);
    if (!value.isArray()) {
        wrongType(key, "a list");
    }
    std::vector<JsonRecord> records;
    const QJsonArray array = value.toArray();
    records.reserve(static_cast<std::size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index goes into the label, so a non-object third element of "files" is reported as
        // "files[2]", and that element's members as "files[2].name".
        const QString element = QStringLiteral("%1[%2]").arg(key).arg(i);
        if (!array.at(i).isObject()) {
            wrongType(element, "an object");
        }
        records.emplace_back(array.at(i).toObject(), where(element));
    }
    return records;
}

std::optional<bool> JsonRecord::optionalBool(const QString& key) const {
    const auto value = optional(key, &QJsonValue::isBool, "a truth value");
    return value ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<QString> JsonRecord::textIfAny(const QString& key) const {
    // value() gives undefined for a missing key. Like null, numbers or objects, that fails
    // isString and reads as absent instead of throwing.
    const QJsonValue value = object_.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

}  // namespace vellomar
