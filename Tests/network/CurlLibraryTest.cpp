#include "network/CurlLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

bool CurlIsMapped()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libcurl") != std::string::npos;
}

// The network layer started (its HTTP client made) maps no libcurl; the first call opens it, and
// every call then reaches the library. Run in a child process started for this case alone, so that
// no earlier case has opened it.
TEST(CurlLibraryTest, OpensOnTheFirstCallNotAtStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool mappedAtStart = CurlIsMapped();
            const bool open = IsCurlOpen();
            CURL* handle = Curl().easy_init();
            const bool works =
                handle != nullptr && Curl().easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1/") == CURLE_OK;
            Curl().easy_cleanup(handle);
            std::_Exit(!mappedAtStart && open && CurlIsMapped() && works ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CurlLibraryTest, LoadingRefusesALibraryThatIsMissingOrLacksTheCalls)
{
    struct Case
    {
        const char* soname;
        const char* failurePart;
    };
    const Case cases[] = {
        {"libgameengine-no-such-library.so", "libgameengine-no-such-library.so cannot be loaded"},
        // A real library without libcurl's calls.
        {"libz.so.1", "libz.so.1 has no curl_global_init"},
    };
    for (const Case& c : cases)
    {
        CurlCalls calls;
        std::string failure;
        EXPECT_FALSE(LoadCurlLibraryFrom(c.soname, calls, failure)) << c.soname;
        EXPECT_NE(failure.find(c.failurePart), std::string::npos) << failure;
        EXPECT_EQ(calls.easy_init, nullptr) << c.soname;
    }
    CurlCalls calls;
    std::string failure;
    ASSERT_TRUE(LoadCurlLibraryFrom(kCurlLibraryName, calls, failure)) << failure;
    EXPECT_NE(calls.url_get, nullptr);
    EXPECT_TRUE(failure.empty());
}

} // namespace
