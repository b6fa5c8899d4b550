#pragma once

#include "platform/json/json_decoding_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellomar {

// Typed reading of one JSON object by exact keys: a required member that is
// missing, or a member present with another type, throws JsonDecodingError;
// an optional member that is absent or null reads as absent; members nobody
// asks for are ignored.
class JsonRecord {
public:
    // Throws JsonDecodingError when the bytes are not a JSON object.
    static JsonRecord parse(const QByteArray& bytes);

    explicit JsonRecord(QJsonObject object, QString path = QString());

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    // A JSON number with no fractional part that fits 64 bits.
    std::int64_t integer(const QString& key) const;
    std::optional<std::int64_t> optionalInteger(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    JsonRecord object(const QString& key) const;
    std::optional<JsonRecord> optionalObject(const QString& key) const;
    // An array whose every element is an object.
    std::vector<JsonRecord> objects(const QString& key) const;

    // Lenient reading of loosely shaped answers: the member when it is text,
    // absent whatever else it holds.
    std::optional<QString> textIfAny(const QString& key) const;
    const QJsonObject& members() const { return object_; }

private:
    QJsonValue required(const QString& key) const;
    std::optional<QJsonValue> optional(const QString& key) const;
    // The member when present, which must then be of the type `is` tells.
    std::optional<QJsonValue> optional(const QString& key, bool (QJsonValue::*is)() const, const char* expected) const;
    QString where(const QString& key) const;
    [[noreturn]] void wrongType(const QString& key, const char* expected) const;

    QJsonObject object_;
    QString path_;
};

}  // namespace vellomar
