#include "platform/lazy_library.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace vellomar {
namespace {

TEST(LazyLibraryTest, AMissingLibraryIsAnAnswerWithItsReasonNotACrash) {
    LazyLibrary missing("libvellomar-not-installed.so.1");
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.load());
    EXPECT_NE(missing.failure().find("libvellomar-not-installed.so.1"), std::string::npos) << missing.failure();

    // The runtime name, as the installed package provides it (no development link needed).
    LazyLibrary present("libcurl.so.4");
    ASSERT_TRUE(present.load()) << present.failure();
    EXPECT_TRUE(present.failure().empty());
    const char* version = present.function<decltype(::curl_version)>("curl_version")();
    EXPECT_EQ(std::strncmp(version, "libcurl/", 8), 0) << version;
}

}  // namespace
}  // namespace vellomar
