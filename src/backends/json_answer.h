#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vellomar {

// An answer that is not the JSON a step expects. Its text names the key at
// fault and never a value: answers carry tokens.
class JsonDecodingError : public std::runtime_error {
public:
    explicit JsonDecodingError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A JSON object answer read by exact key: a required member that is missing,
// or any listed member of another type, is a JsonDecodingError; an absent or
// null optional member reads as absent; unlisted members are ignored.
class JsonAnswer {
public:
    // Throws JsonDecodingError when the body is not one JSON object.
    static JsonAnswer parse(const QByteArray& body);

    QString requiredString(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;
    // A whole number; 3600.5 or "3600" do not count.
    std::int64_t requiredInteger(const char* key) const;

private:
    explicit JsonAnswer(QJsonObject object) : object_(std::move(object)) {}

    QJsonObject object_;
};

}  // namespace vellomar
