// The engine's general heap as the shipped engine runs it: small blocks in chunks that ask for huge
// pages where the kernel offers them (the sanitizer builds, whose own allocator must see every
// block, keep them in the private heap and never run this program).
#include "core/memory/MainHeap.h"
#include "os/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Whether the mapping holding the address asks for huge pages (the "hg" flag of its VmFlags line in
// /proc/self/smaps); false when the mapping is not found.
bool MappingAsksForHugePages(const void* address)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return false;
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    bool asks = false;
    char line[512];
    while (std::fgets(line, sizeof(line), smaps) != nullptr)
    {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        if (std::sscanf(line, "%llx-%llx ", &begin, &end) == 2 && std::strchr(line, '-') < std::strchr(line, ' '))
        {
            inside = wanted >= begin && wanted < end;
            continue;
        }
        if (inside && std::strncmp(line, "VmFlags:", 8) == 0)
        {
            asks = std::strstr(line, " hg") != nullptr;
            break;
        }
    }
    std::fclose(smaps);
    return asks;
}

TEST(GeneralHeapHugePages, SmallBlocksLieInHugePageMemoryAndLargeOnesDoNot)
{
    if (!os::HugePagesServeRequests())
        GTEST_SKIP() << "this kernel hands out no huge pages on request";
    struct Case
    {
        size_t size;
        bool inHugePages;
    };
    const Case cases[] = {{16, true}, {4000, true}, {100 * 1024, true}, {200 * 1024, false}, {4 << 20, false}};
    for (const Case& c : cases)
    {
        void* block = MainHeap::Alloc(c.size, 16);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(MappingAsksForHugePages(block), c.inHugePages) << c.size;
        MainHeap::Free(block);
    }
}

// Blocks made, resized across the small-block line both ways and freed in a shuffled order, each
// checked against its own pattern: where a block lives never shows in its bytes.
TEST(GeneralHeapHugePages, MixedRequestsKeepEveryBlocksBytes)
{
    std::mt19937 random(1234);
    struct Live
    {
        unsigned char* bytes;
        size_t size;
        unsigned char seed;
    };
    std::vector<Live> live;
    live.reserve(1500); // before the count is taken: the list's own block stays out of it
    const uint64_t before = MainHeap::GetAllocatedBytes();
    auto pattern = [](size_t i, unsigned char seed) { return static_cast<unsigned char>(i * 31 + seed); };
    auto sizeOf = [&random]() -> size_t {
        const uint32_t pick = random() % 10;
        return pick < 7 ? 1 + random() % 2048 : pick < 9 ? 2048 + random() % 130000 : 130000 + random() % 200000;
    };
    for (int step = 0; step < 1500; ++step)
    {
        const uint32_t action = random() % 3;
        if (action == 0 || live.empty())
        {
            const size_t size = sizeOf();
            unsigned char* bytes = static_cast<unsigned char*>(MainHeap::Alloc(size, 16));
            ASSERT_NE(bytes, nullptr) << size;
            const unsigned char seed = static_cast<unsigned char>(step);
            for (size_t i = 0; i < size; ++i)
                bytes[i] = pattern(i, seed);
            live.push_back({bytes, size, seed});
        }
        else
        {
            const size_t index = random() % live.size();
            Live& block = live[index];
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(block.bytes[i], pattern(i, block.seed)) << "step " << step << " byte " << i;
            if (action == 1)
            {
                const size_t size = sizeOf();
                unsigned char* moved = static_cast<unsigned char*>(MainHeap::Realloc(block.bytes, size));
                ASSERT_NE(moved, nullptr) << size;
                const size_t kept = block.size < size ? block.size : size;
                for (size_t i = 0; i < kept; ++i)
                    ASSERT_EQ(moved[i], pattern(i, block.seed)) << "step " << step << " byte " << i;
                for (size_t i = kept; i < size; ++i)
                    moved[i] = pattern(i, block.seed);
                block.bytes = moved;
                block.size = size;
            }
            else
            {
                MainHeap::Free(block.bytes);
                block = live.back();
                live.pop_back();
            }
        }
    }
    for (const Live& block : live)
        MainHeap::Free(block.bytes);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

} // namespace
