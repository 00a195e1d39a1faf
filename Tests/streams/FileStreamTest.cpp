#include "StreamTestSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "os/Path.h"
#include "streams/DataStreamFile_Win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class FileStreamThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/streams_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

    std::string PathOf(const char* name) const { return mFolder + "/" + name; }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    size_t FolderEntries() const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder))
            ++count;
        return count;
    }
    uint64_t FileSize(const char* name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary | std::ios::ate);
        return static_cast<uint64_t>(in.tellg());
    }

    std::string mFolder;
};

} // namespace

TEST(FilePathsThreaded, LongPathForms)
{
    EXPECT_STREQ(DataStreamFile_Win::GetLongPathForm(String("C:/Games/data.bin")).c_str(),
                 "\\\\?\\C:\\Games\\data.bin");
    EXPECT_STREQ(DataStreamFile_Win::GetLongPathForm(String("\\\\server\\share\\x")).c_str(),
                 "\\\\?\\UNC\\server\\share\\x");
    EXPECT_EQ(os::NativePathFromWindows("\\\\?\\dir\\sub\\f.txt"), "dir/sub/f.txt");
}

TEST_F(FileStreamThreadedTest, DispositionsOpenCreateAndRefuse)
{
    const std::string missing = PathOf("missing.bin");
    EXPECT_FALSE(OpenFileHandle(String(missing.c_str()), 1, 2));
    EXPECT_FALSE(OpenFileHandle(String(missing.c_str()), 1, 7));
    Ptr<DataStream> created = OpenFileHandle(String(missing.c_str()), 3, 1);
    ASSERT_TRUE(created);
    EXPECT_EQ(access(missing.c_str(), F_OK), 0);
}

TEST_F(FileStreamThreadedTest, OpeningToReadNeverTruncates)
{
    WriteFile("keep.bin", PatternBytes(100));
    Ptr<DataStream> stream = OpenFileHandle(String(PathOf("keep.bin").c_str()), 1, 0);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 100u);
    EXPECT_EQ(FileSize("keep.bin"), 100u);
    // Writing with disposition 0 does replace the file.
    stream = OpenFileHandle(String(PathOf("keep.bin").c_str()), 2, 0);
    ASSERT_TRUE(stream);
    EXPECT_EQ(FileSize("keep.bin"), 0u);
}

TEST_F(FileStreamThreadedTest, AFileWrittenAnewReplacesTheOldOneWholeWhenItsLastStreamGoes)
{
    // Until then (a kill during the write) the old bytes stay, and the new ones wait beside them in
    // the same folder.
    WriteFile("save.bin", PatternBytes(100));
    chmod(PathOf("save.bin").c_str(), 0640);
    Ptr<DataStream> stream = OpenFileHandle(String(PathOf("save.bin").c_str()), 3, DataStreamFile_Win::kReplaceWhole);
    ASSERT_TRUE(stream);
    std::vector<uint8_t> bytes = PatternBytes(5000);
    std::reverse(bytes.begin(), bytes.end());
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(stream, 0, bytes.data(), 5000, &n));
    Ptr<DataStream> view = stream->CreateSubStream(1000, 0);
    stream = nullptr;
    EXPECT_EQ(FileSize("save.bin"), 100u);
    EXPECT_EQ(FolderEntries(), 2u) << "the new bytes wait in a temporary file beside the old";
    EXPECT_TRUE(std::equal(bytes.begin() + 1000, bytes.end(), ReadAll(view).begin()));
    view = nullptr;
    EXPECT_EQ(FileSize("save.bin"), 5000u);
    EXPECT_EQ(FolderEntries(), 1u);
    std::ifstream in(PathOf("save.bin"), std::ios::binary);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(in),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    struct stat info = {};
    ASSERT_EQ(stat(PathOf("save.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replacement keeps the file's permissions";
}

TEST_F(FileStreamThreadedTest, PathsResolveWithoutRegardToCaseAndBackslashes)
{
    ASSERT_EQ(mkdir(PathOf("Data").c_str(), 0755), 0);
    std::vector<uint8_t> bytes = PatternBytes(10);
    WriteFile("Data/Texture.D3DTX", bytes);
    std::string windows = PathOf("data\\TEXTURE.d3dtx");
    Ptr<DataStream> stream = OpenFileHandle(String(windows.c_str()), 1, 2);
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadAll(stream), bytes);
}

TEST_F(FileStreamThreadedTest, ReadsPastTheEndAndBoundedRanges)
{
    std::vector<uint8_t> bytes = PatternBytes(1000);
    WriteFile("f.bin", bytes);
    Ptr<DataStream> stream = OpenFileHandle(String(PathOf("f.bin").c_str()), 1, 2);
    ASSERT_TRUE(stream);
    uint8_t out[64];
    uint32_t n = 0;
    EXPECT_TRUE(ReadAt(stream, 990, out, 64, &n));
    EXPECT_EQ(n, 10u);

    Ptr<DataStream> range = stream->CreateSubStream(100, 50);
    EXPECT_EQ(range->GetSize(), 50u);
    EXPECT_TRUE(ReadAt(range, 40, out, 64, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_TRUE(std::equal(out, out + 10, bytes.begin() + 140));
    EXPECT_TRUE(ReadAt(range, 50, out, 64, &n));
    EXPECT_EQ(n, 0u);
    Ptr<DataStream> inner = range->CreateSubStream(45, 100);
    EXPECT_EQ(inner->GetSize(), 5u);

    DataStreamInfo info;
    info.mSize = 12345;
    stream->GetInfo(info, 0);
    EXPECT_EQ(info.mSize, 12345u); // no size without flag bit 0
    EXPECT_EQ(info.mKind, 0);
}

TEST_F(FileStreamThreadedTest, TruncateUsesTheRangeStartAndFullSizes)
{
    WriteFile("t.bin", PatternBytes(100));
    Ptr<DataStream> stream = OpenFileHandle(String(PathOf("t.bin").c_str()), 3, 2);
    ASSERT_TRUE(stream);
    Ptr<DataStream> range = stream->CreateSubStream(40, 0);
    ASSERT_TRUE(range->Truncate(10));
    EXPECT_EQ(FileSize("t.bin"), 50u);

    const uint64_t big = (uint64_t(1) << 32) + 7; // sparse: costs no disk space
    ASSERT_TRUE(stream->Truncate(big));
    EXPECT_EQ(stream->GetSize(), big);
    ASSERT_TRUE(stream->Truncate(0));
    EXPECT_EQ(stream->GetSize(), 0u);
}

TEST_F(FileStreamThreadedTest, WritesThroughSharedHandleAndTempFiles)
{
    Ptr<DataStream> temp = CreateTempFileStream(ResourceAddress(Symbol("tmp"), ResourceAddress::eScheme_Memory));
    ASSERT_TRUE(temp);
    std::vector<uint8_t> bytes = PatternBytes(5000);
    uint32_t n = 0;
    ASSERT_TRUE(WriteAt(temp, 0, bytes.data(), 5000, &n));
    EXPECT_EQ(n, 5000u);
    Ptr<DataStream> view = temp->CreateSubStream(1000, 0);
    EXPECT_EQ(view->GetSize(), 4000u);
    EXPECT_TRUE(std::equal(bytes.begin() + 1000, bytes.end(), ReadAll(view).begin()));
    EXPECT_TRUE(temp->GetAddress() == ResourceAddress(Symbol("tmp"), ResourceAddress::eScheme_Memory));
}
