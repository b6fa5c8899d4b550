#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace vellomar {

// A post as LinkedIn's post status query returns it.
struct PostRecord {
    QString id;
    QString lifecycleState;
    std::optional<std::int64_t> publishedAt;
    std::optional<QString> contentStatus;  // of lifecycleStateInfo

    // Throws JsonDecodingError.
    static PostRecord decode(const QByteArray& body);

    // Published, with a publication time, and its content no longer pending or processing.
    bool isFullyPublished() const;
};

// One post status query summed up.
struct PostPublishPoll {
    enum class Kind { published, pending, failed, unavailable };

    Kind kind = Kind::unavailable;
    QString text;  // the post id when published, the lifecycle state when pending

    static PostPublishPoll published(QString id) { return {Kind::published, std::move(id)}; }
    static PostPublishPoll pending(QString state) { return {Kind::pending, std::move(state)}; }
    static PostPublishPoll failed() { return {Kind::failed, QString()}; }
    static PostPublishPoll unavailable() { return {Kind::unavailable, QString()}; }

    // What a record says; a failed query is `unavailable()`.
    static PostPublishPoll of(const PostRecord& record);

    friend bool operator==(const PostPublishPoll&, const PostPublishPoll&) = default;
};

}  // namespace vellomar
