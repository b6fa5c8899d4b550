/*
 * Reads Graph and relay answers as JSON objects. object() turns a body into an object first; the
 * member readers then work on that object. The strict readers throw JsonDecodingError naming the
 * key, a lenient reader returns text or nothing, and dump gives redacted one-line text for failure
 * messages.
 */
#include "backends/meta/json_fields.h"

#include "backends/meta/secret_redaction.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vellomar::JsonFields {

QJsonObject object(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The parse error is checked before the shape, so "[1" reports invalid JSON and "[1]" reports
    // not an object.
    if (error.error != QJsonParseError::NoError) {
        throw JsonDecodingError(QStringLiteral("it is not valid JSON"));
    }
    if (!document.isObject()) {
        throw JsonDecodingError(QStringLiteral("it is not a JSON object"));
    }
    return document.object();
}

QString requiredString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Null counts as missing here, so {"id":null} fails as missing rather than as not text.
    if (value.isUndefined() || value.isNull()) {
        throw JsonDecodingError(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    }
    if (!value.isString()) {
        throw JsonDecodingError(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)));
    }
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Absent and null both give nullopt, but {"k":3} throws because a number is not text.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw JsonDecodingError(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)));
    }
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isBool()) {
        throw JsonDecodingError(QStringLiteral("\"%1\" is not a truth value").arg(QLatin1String(key)));
    }
    return value.toBool();
}

std::optional<QString> textMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Never throws: absent, null, numbers and objects all give nullopt.
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

QString dump(const QJsonObject& object) {
    // Redaction runs on the serialised one-line text, not on the object.
    return redactSecrets(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

}  // namespace vellomar::JsonFields
