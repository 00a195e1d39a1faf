#include "os/HugePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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

// The kernel's flags for the mapping that holds address ("hg": advised for huge pages); empty when
// no mapping holds it.
std::string MappingFlagsAt(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        unsigned long long from = 0;
        unsigned long long to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (line.find("VmFlags:") == 0)
        {
            if (inside)
                return line;
            continue;
        }
        head >> std::hex >> from >> dash >> to;
        if (head && dash == '-')
            inside = from <= at && at < to;
    }
    return std::string();
}

bool AdvisedForHugePages(const void* address)
{
    return MappingFlagsAt(address).find(" hg") != std::string::npos;
}

// Three huge pages of address space, mapped at no particular alignment, with the boundary that lies
// inside the first two.
struct UnalignedMapping
{
    UnalignedMapping()
    {
        void* raw = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = raw == MAP_FAILED ? nullptr : static_cast<unsigned char*>(raw);
        const uintptr_t start = reinterpret_cast<uintptr_t>(base);
        boundary =
            reinterpret_cast<unsigned char*>((start + os::kHugePageBytes - 1) & ~(uintptr_t{os::kHugePageBytes} - 1));
    }
    ~UnalignedMapping()
    {
        if (base != nullptr)
            munmap(base, kBytes);
    }
    static constexpr size_t kBytes = 3 * os::kHugePageBytes;
    unsigned char* base = nullptr;
    unsigned char* boundary = nullptr;
};

TEST(OsHugePages, AdviceCoversTheWholeHugePagesInsideARangeAndLeavesItsBytesAlone)
{
    UnalignedMapping mapping;
    ASSERT_NE(mapping.base, nullptr);
    mapping.base[0] = 0x11;
    mapping.boundary[5] = 0x22;
    if (!os::AdviseHugePages(mapping.base, UnalignedMapping::kBytes))
        GTEST_SKIP() << "the kernel gives no huge pages";
    EXPECT_TRUE(AdvisedForHugePages(mapping.boundary));
    EXPECT_TRUE(AdvisedForHugePages(mapping.boundary + os::kHugePageBytes - 1));
    if (mapping.boundary != mapping.base) // the part before the first boundary is left as it was
        EXPECT_FALSE(AdvisedForHugePages(mapping.base));
    EXPECT_EQ(mapping.base[0], 0x11);
    EXPECT_EQ(mapping.boundary[5], 0x22);
    mapping.boundary[os::kHugePageBytes + 7] = 0x33;
    EXPECT_EQ(mapping.boundary[os::kHugePageBytes + 7], 0x33);
}

TEST(OsHugePages, NoAdviceWithoutAWholeHugePageInside)
{
    UnalignedMapping mapping;
    ASSERT_NE(mapping.base, nullptr);
    struct Case
    {
        void* begin;
        size_t bytes;
    };
    const Case cases[] = {
        {nullptr, os::kHugePageBytes * 2},          {mapping.boundary, 0}, {mapping.boundary, os::kHugePageBytes - 1},
        {mapping.boundary + 1, os::kHugePageBytes}, // two halves of huge pages
        {mapping.boundary + 4096, SIZE_MAX - 4096}, // past the end of the address space
    };
    for (const Case& c : cases)
        EXPECT_FALSE(os::AdviseHugePages(c.begin, c.bytes)) << c.begin << " " << c.bytes;
    EXPECT_FALSE(AdvisedForHugePages(mapping.boundary));
}

TEST(OsHugePages, NothingIsReservedForNoBytesOrAnImpossibleSize)
{
    EXPECT_EQ(os::ReserveHugePageRange(0), nullptr);
    EXPECT_EQ(os::ReserveHugePageRange(SIZE_MAX), nullptr);
    os::ReleaseHugePageRange(nullptr, 16); // harmless
}

} // namespace
