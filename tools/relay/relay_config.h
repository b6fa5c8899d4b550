#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace vellomar {

struct RelayConfig {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0: any free port
    std::filesystem::path storage;
    // The address platforms fetch stored files from; empty: http://host:port.
    std::string publicUrl;
    std::string token;
    // The app sends 5 MiB parts; the margin leaves room for a client with a slightly larger size.
    std::size_t maxPartBytes = 5'242'880 + 1'048'576;
    std::chrono::seconds codeLifetime{600};
    std::size_t maxWaitingCodes = 1000;
    std::chrono::seconds ioTimeout{60};

    static constexpr std::size_t minimumTokenLength = 32;
};

}  // namespace vellomar
