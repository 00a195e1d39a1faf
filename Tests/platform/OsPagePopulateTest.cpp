#include "os/PagePopulate.h"
#include "os/SystemInfo.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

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
}

} // namespace
