#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace vellomar {

// An answer that does not have the shape a strict record needs.
class JsonDecodingError : public std::runtime_error {
public:
    explicit JsonDecodingError(const QString& detail)
        : std::runtime_error(("The answer could not be read: " + detail).toStdString()) {}
};

// Strict record reading: a required member must be present with its type; an
// optional one may be absent or null, but any other type fails the decoding.
namespace JsonFields {

QJsonObject object(const QByteArray& body);
QString requiredString(const QJsonObject& object, const char* key);
std::optional<QString> optionalString(const QJsonObject& object, const char* key);
std::optional<bool> optionalBool(const QJsonObject& object, const char* key);

// Lenient reading of generic answers: the member when it is text, else absent.
std::optional<QString> textMember(const QJsonObject& object, const char* key);
// Compact JSON of an answer, credential values replaced by "…", for failure texts.
QString dump(const QJsonObject& object);

}  // namespace JsonFields
}  // namespace vellomar
