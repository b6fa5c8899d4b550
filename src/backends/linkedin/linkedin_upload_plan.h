#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellomar {

// One entry of LinkedIn's upload plan: where to send which bytes of the file.
struct UploadInstruction {
    QString uploadUrl;
    std::int64_t firstByte = 0;
    std::int64_t lastByte = 0;  // inclusive

    friend bool operator==(const UploadInstruction&, const UploadInstruction&) = default;
};

// What LinkedIn's video initialise answers.
struct LinkedInUploadPlan {
    QString videoURN;
    std::vector<UploadInstruction> instructions;
    QString uploadToken;  // empty when the answer had none
    std::optional<QString> thumbnailUploadUrl;

    friend bool operator==(const LinkedInUploadPlan&, const LinkedInUploadPlan&) = default;
};

}  // namespace vellomar
