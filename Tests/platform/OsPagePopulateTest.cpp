#include "os/PagePopulate.h"
#include "os/SystemInfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace
{

const size_t kPage = os::GetPageSize();

// Whether this kernel knows the write populate (Linux 5.14 on): the call then succeeds on a plain
// mapping, where otherwise only the refusals below can be seen.
bool KernelPopulates()
{
    return madvise(reinterpret_cast<void*>(kPage), 0, MADV_POPULATE_WRITE) == 0;
}

bool KernelPopulatesForRead()
{
    return madvise(reinterpret_cast<void*>(kPage), 0, MADV_POPULATE_READ) == 0;
}

// Which pages from `begin` on are mapped into the process (the page map's present bit, which the
// kernel shows to unprivileged readers), one flag a page; empty when the map cannot be read.
std::vector<bool> MappedPages(const void* begin, size_t pages)
{
    std::vector<bool> mapped;
    const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (map < 0)
        return mapped;
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) / kPage;
    for (size_t i = 0; i < pages; ++i)
    {
        uint64_t entry = 0;
        if (pread(map, &entry, sizeof(entry), static_cast<off_t>((first + i) * sizeof(entry))) != sizeof(entry))
        {
            mapped.clear();
            break;
        }
        mapped.push_back((entry >> 63) != 0);
    }
    close(map);
    return mapped;
}

// A private anonymous mapping, never touched by the test before it asks.
class Mapping
{
public:
    Mapping(size_t pages, int protection) : mBytes(pages * kPage)
    {
        void* data = mmap(nullptr, mBytes, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mData = data == MAP_FAILED ? nullptr : static_cast<unsigned char*>(data);
    }
    ~Mapping()
    {
        if (mData != nullptr)
            munmap(mData, mBytes);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    unsigned char* Data() const { return mData; }
    size_t Bytes() const { return mBytes; }
    bool MakeWritable() const { return mprotect(mData, mBytes, PROT_READ | PROT_WRITE) == 0; }

private:
    unsigned char* mData = nullptr;
    size_t mBytes;
};

// Which of the mapping's pages are resident, one flag a page.
std::vector<bool> ResidentPages(const Mapping& mapping)
{
    std::vector<unsigned char> flags(mapping.Bytes() / kPage);
    if (mincore(mapping.Data(), mapping.Bytes(), flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char flag : flags)
        resident.push_back((flag & 1) != 0);
    return resident;
}

// Every byte of the range reads as zero, takes a write and reads it back.
void ExpectZerosThatTakeWrites(unsigned char* begin, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(begin[i], 0) << "byte " << i;
    std::memset(begin, 0x5A, bytes);
    for (size_t i = 0; i < bytes; i += kPage / 4)
        ASSERT_EQ(begin[i], 0x5A) << "byte " << i;
}

TEST(OsPagePopulate, MakesResidentEveryPageTheRangeReachesAndNoOther)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel has no write populate";
    Mapping mapping(8, PROT_READ | PROT_WRITE);
    ASSERT_NE(mapping.Data(), nullptr);
    ASSERT_EQ(ResidentPages(mapping), std::vector<bool>(8, false));

    // From inside page 2 to inside page 5: both partial pages count whole.
    EXPECT_TRUE(os::PopulatePagesForWrite(mapping.Data() + 2 * kPage + 100, 3 * kPage));
    EXPECT_EQ(ResidentPages(mapping), (std::vector<bool>{false, false, true, true, true, true, false, false}));
    ExpectZerosThatTakeWrites(mapping.Data() + 2 * kPage, 4 * kPage);
}

TEST(OsPagePopulate, KeepsTheBytesOfPagesAlreadyWritten)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel has no write populate";
    Mapping mapping(3, PROT_READ | PROT_WRITE);
    ASSERT_NE(mapping.Data(), nullptr);
    std::memset(mapping.Data() + kPage, 0xC3, kPage);

    EXPECT_TRUE(os::PopulatePagesForWrite(mapping.Data(), mapping.Bytes()));
    EXPECT_EQ(ResidentPages(mapping), std::vector<bool>(3, true));
    for (size_t i = 0; i < kPage; ++i)
        ASSERT_EQ(mapping.Data()[kPage + i], 0xC3) << "byte " << i;
    ExpectZerosThatTakeWrites(mapping.Data(), kPage);
    ExpectZerosThatTakeWrites(mapping.Data() + 2 * kPage, kPage);
}

TEST(OsPagePopulate, AnEmptyRangeSucceedsWithoutTouchingAPage)
{
    Mapping mapping(1, PROT_NONE);
    ASSERT_NE(mapping.Data(), nullptr);
    EXPECT_TRUE(os::PopulatePagesForWrite(mapping.Data(), 0));
    EXPECT_TRUE(os::PopulatePagesForWrite(nullptr, 0));
}

TEST(OsPagePopulate, ARefusalLeavesTheMemoryUsable)
{
    struct Case
    {
        const char* name;
        int protection;
    };
    const Case cases[] = {
        {"read-only", PROT_READ},
        {"no access", PROT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mapping mapping(4, c.protection);
        ASSERT_NE(mapping.Data(), nullptr);
        EXPECT_FALSE(os::PopulatePagesForWrite(mapping.Data() + 10, 3 * kPage));
        EXPECT_EQ(ResidentPages(mapping), std::vector<bool>(4, false));
        ASSERT_TRUE(mapping.MakeWritable());
        ExpectZerosThatTakeWrites(mapping.Data(), mapping.Bytes());
    }
}

TEST(OsPagePopulate, RefusesARangeThatIsNotMapped)
{
    unsigned char* gone = nullptr;
    {
        Mapping mapping(2, PROT_READ | PROT_WRITE);
        ASSERT_NE(mapping.Data(), nullptr);
        gone = mapping.Data();
    }
    EXPECT_FALSE(os::PopulatePagesForWrite(gone, 2 * kPage));
    EXPECT_FALSE(os::PopulatePagesForRead(gone, 2 * kPage));
}

TEST(OsPagePopulate, ForReadMapsTheReachedPagesOfAReadOnlyMappingAsZeros)
{
    if (!KernelPopulatesForRead())
        GTEST_SKIP() << "this kernel has no read populate";
    Mapping mapping(6, PROT_READ);
    ASSERT_NE(mapping.Data(), nullptr);
    ASSERT_EQ(MappedPages(mapping.Data(), 6), std::vector<bool>(6, false));

    // From inside page 1 to inside page 3: the partial pages count whole, a write populate would
    // have been refused.
    EXPECT_TRUE(os::PopulatePagesForRead(mapping.Data() + kPage + 1, 2 * kPage));
    EXPECT_EQ(MappedPages(mapping.Data(), 6), (std::vector<bool>{false, true, true, true, false, false}));
    for (size_t i = 0; i < mapping.Bytes(); ++i)
        ASSERT_EQ(mapping.Data()[i], 0) << "byte " << i;
    // Read as zeros, not written: the pages still take a first write once writable.
    ASSERT_TRUE(mapping.MakeWritable());
    ExpectZerosThatTakeWrites(mapping.Data() + kPage, 3 * kPage);
}

TEST(OsPagePopulate, ForReadMapsAFilesPagesWithItsBytes)
{
    if (!KernelPopulatesForRead())
        GTEST_SKIP() << "this kernel has no read populate";
    // Code and read-only data come from the executable's file: 64 pages, so that the populated
    // pages and the first one lie in different windows of the kernel's mapping around a fault.
    constexpr size_t kFilePages = 64;
    std::vector<unsigned char> bytes(kFilePages * kPage);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / kPage);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fflush(file), 0);
    void* data = mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fileno(file), 0);
    ASSERT_NE(data, MAP_FAILED);
    const auto* mapped = static_cast<const unsigned char*>(data);

    EXPECT_TRUE(os::PopulatePagesForRead(mapped + 40 * kPage, 3 * kPage));
    const std::vector<bool> present = MappedPages(mapped, kFilePages);
    ASSERT_EQ(present.size(), kFilePages);
    EXPECT_FALSE(present[0]);
    EXPECT_TRUE(present[40] && present[41] && present[42]);
    EXPECT_EQ(std::memcmp(mapped + 40 * kPage, bytes.data() + 40 * kPage, 3 * kPage), 0);
    munmap(data, bytes.size());
    std::fclose(file);
}

TEST(OsPagePopulate, ForReadRefusesMemoryThatCannotBeReadAndSucceedsOnNothing)
{
    Mapping mapping(2, PROT_NONE);
    ASSERT_NE(mapping.Data(), nullptr);
    EXPECT_TRUE(os::PopulatePagesForRead(mapping.Data(), 0));
    EXPECT_TRUE(os::PopulatePagesForRead(nullptr, 0));
    if (!KernelPopulatesForRead())
        GTEST_SKIP() << "this kernel has no read populate";
    EXPECT_FALSE(os::PopulatePagesForRead(mapping.Data() + 10, kPage));
    EXPECT_EQ(MappedPages(mapping.Data(), 2), std::vector<bool>(2, false));
    ASSERT_TRUE(mapping.MakeWritable());
    ExpectZerosThatTakeWrites(mapping.Data(), mapping.Bytes());
}

// A megabyte of the program's constant data that nothing reads before the check below: most of its
// pages are not mapped until something asks for them.
extern const unsigned char kUnreadConstants[];
constexpr size_t kUnreadConstantBytes = 1 << 20;
const unsigned char kUnreadConstants[kUnreadConstantBytes] = {1, 2, 3};

TEST(OsPagePopulate, ProgramConstantsAreMappedInOneCall)
{
    if (!KernelPopulatesForRead())
        GTEST_SKIP() << "this kernel has no read populate";
    // Whole pages inside the table, so that none of them is shared with other data.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(kUnreadConstants) + kPage - 1) / kPage * kPage;
    const size_t pages = kUnreadConstantBytes / kPage - 1;
    const void* first = reinterpret_cast<const void*>(start);
    // Where another process of this program has brought the file into the page cache in large
    // folios, the kernel may map the whole table at the first fault near it. Its pages are the
    // file's own bytes, never written: dropping them from this process loses nothing, and the check
    // starts from pages that are not mapped.
    ASSERT_EQ(madvise(reinterpret_cast<void*>(start), pages * kPage, MADV_DONTNEED), 0);
    const std::vector<bool> before = MappedPages(first, pages);
    ASSERT_EQ(before.size(), pages);
    ASSERT_NE(before, std::vector<bool>(pages, true)) << "the table was mapped already: nothing to see";
    EXPECT_TRUE(os::PopulateProgramConstantsForRead());
    EXPECT_EQ(MappedPages(first, pages), std::vector<bool>(pages, true));
    EXPECT_EQ(kUnreadConstants[1], 2); // the contents are the program's
}

} // namespace
