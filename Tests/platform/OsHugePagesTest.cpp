#include "os/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

TEST(OsHugePages, ModeTextServesRequestsForAlwaysAndMadviseOnly)
{
    struct Case
    {
        const char* text;
        bool serves;
    };
    const Case cases[] = {
        {"[always] madvise never\n", true},
        {"always [madvise] never\n", true},
        {"always madvise [never]\n", false},
        {"always madvise never\n", false}, // no mode in use marked
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::HugePageModeServesRequests(c.text), c.serves) << (c.text != nullptr ? c.text : "(null)");
}

TEST(OsHugePages, ReservedRangeStartsOnAHugePageAndReadsAsZerosUntilWritten)
{
    const size_t sizes[] = {1, os::kHugePageBytes, os::kHugePageBytes + 1, 3 * os::kHugePageBytes};
    for (size_t size : sizes)
    {
        unsigned char* range = static_cast<unsigned char*>(os::ReserveHugePageRange(size));
        ASSERT_NE(range, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(range) % os::kHugePageBytes, 0u) << size;
        // Whole huge pages: the last byte of the rounded size is usable.
        const size_t usable = (size + os::kHugePageBytes - 1) / os::kHugePageBytes * os::kHugePageBytes;
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[usable - 1], 0);
        range[0] = 0xA5;
        range[usable - 1] = 0x5A;
        EXPECT_EQ(range[0], 0xA5);
        EXPECT_EQ(range[usable - 1], 0x5A);
        os::ReleaseHugePageRange(range, size);
    }
}

TEST(OsHugePages, NothingIsReservedForNoBytesOrAnImpossibleSize)
{
    EXPECT_EQ(os::ReserveHugePageRange(0), nullptr);
    EXPECT_EQ(os::ReserveHugePageRange(SIZE_MAX), nullptr);
    os::ReleaseHugePageRange(nullptr, 16); // harmless
}

} // namespace
