#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vellomar {

// One platform's upload state as the interface sees it.
class UploadProgress {
public:
    enum class Kind { uploading, done, failed, idle, cancelled };

    UploadProgress() = default;  // idle

    static UploadProgress uploading(int percent, const QString& message);
    static UploadProgress done(std::optional<QUrl> url);
    static UploadProgress failed(const QString& message, std::optional<QString> rawError);
    static UploadProgress idle() { return {}; }
    static UploadProgress cancelled();

    Kind kind() const { return kind_; }
    bool isUploading() const { return kind_ == Kind::uploading; }
    // done, failed and cancelled are what a batch records as a platform's result.
    bool isFinal() const { return kind_ == Kind::done || kind_ == Kind::failed || kind_ == Kind::cancelled; }

    int percent() const { return percent_; }
    const QString& message() const { return message_; }
    const std::optional<QUrl>& url() const { return url_; }
    const std::optional<QString>& rawError() const { return rawError_; }

    // Same case and equal payloads; fields a case does not carry are ignored.
    friend bool operator==(const UploadProgress& a, const UploadProgress& b);

private:
    Kind kind_ = Kind::idle;
    int percent_ = 0;
    QString message_;
    std::optional<QUrl> url_;
    std::optional<QString> rawError_;
};

}  // namespace vellomar
