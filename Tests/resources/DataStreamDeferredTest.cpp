// Deferred streams over a folder: no file stays open, the first operation of a stream for a new
// file creates it, and a stream whose file cannot be opened fails without changing anything.

#include <gtest/gtest.h>

#include <cstring>

#include "LocationTestSupport.h"
#include "resources/DataStreamDeferred.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"

namespace fs = std::filesystem;

namespace
{
bool WriteAt(DataStream& stream, uint64_t offset, const char* text)
{
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(text);
    op.mSize = static_cast<uint32_t>(std::strlen(text));
    op.mOffset = offset;
    return stream.Write(op) && op.mProcessed == op.mSize;
}

bool ReadAt(DataStream& stream, uint64_t offset, char* buffer, uint32_t size, uint32_t& processed)
{
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = offset;
    const bool ok = stream.Read(op);
    processed = op.mProcessed;
    return ok;
}

class DataStreamDeferredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpDirectory = ResourceDirectory::Create(String(mFolder.mPath.string().c_str()), false);
        ASSERT_TRUE(mpDirectory);
    }

    TempFolder mFolder{"deferred"};
    Ptr<ResourceDirectory> mpDirectory;
};

TEST_F(DataStreamDeferredTest, CreateThenTwoWritesCreatesOnceAndGrows)
{
    Ptr<DataStream> stream = mpDirectory->CreateDeferred(true, String("Log.txt"), ResourceOpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(fs::exists(mFolder.mPath / "Log.txt"));
    EXPECT_EQ(stream->GetAddress(), mpDirectory->mAddress.CreateChild(Symbol("log.txt")));

    ASSERT_TRUE(WriteAt(*stream, 4, "tail"));
    EXPECT_TRUE(mpDirectory->Exists(Symbol("log.txt")));
    ASSERT_TRUE(WriteAt(*stream, 0, "head"));
    EXPECT_EQ(ReadTextFile(mFolder.mPath / "Log.txt"), "headtail");
    EXPECT_EQ(stream->GetSize(), 8u);
}

TEST_F(DataStreamDeferredTest, CreateThenReadCreatesAnEmptyFile)
{
    WriteTextFile(mFolder.mPath / "old.txt", "previous content");
    mpDirectory->Refresh();
    Ptr<DataStream> stream = mpDirectory->CreateDeferred(true, String("old.txt"), ResourceOpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 16u); // what the folder knew when it was made
    char buffer[8] = {};
    uint32_t processed = 99;
    EXPECT_TRUE(ReadAt(*stream, 0, buffer, sizeof(buffer), processed));
    EXPECT_EQ(processed, 0u);
    EXPECT_EQ(fs::file_size(mFolder.mPath / "old.txt"), 0u);
}

TEST_F(DataStreamDeferredTest, FailedCreationFallsBackToOpeningAnExistingFile)
{
    Ptr<DataStream> stream = mpDirectory->CreateDeferred(true, String("later.txt"), ResourceOpenMode::ReadWrite);
    ASSERT_TRUE(stream);
    const fs::path moved = mFolder.mPath.string() + "_moved";
    fs::rename(mFolder.mPath, moved); // the folder is gone: the creation fails
    EXPECT_FALSE(WriteAt(*stream, 0, "x"));
    EXPECT_FALSE(static_cast<DataStreamDeferred*>(stream.Get())->IsAwaitingCreation());
    fs::rename(moved, mFolder.mPath);
    WriteTextFile(mFolder.mPath / "later.txt", "made elsewhere");
    mpDirectory->Refresh();
    char buffer[4] = {};
    uint32_t processed = 0;
    EXPECT_TRUE(ReadAt(*stream, 0, buffer, sizeof(buffer), processed));
    EXPECT_EQ(std::string(buffer, processed), "made");
}

TEST_F(DataStreamDeferredTest, OpenOfADeletedFileFailsButKeepsItsSize)
{
    WriteTextFile(mFolder.mPath / "doomed.txt", "12345");
    mpDirectory->Refresh();
    EXPECT_FALSE(mpDirectory->OpenDeferred(true, Symbol("absent.txt"), ResourceOpenMode::Read));
    Ptr<DataStream> stream = mpDirectory->OpenDeferred(true, Symbol("DOOMED.txt"), ResourceOpenMode::Read);
    ASSERT_TRUE(stream);
    EXPECT_EQ(static_cast<DataStreamDeferred*>(stream.Get())->GetInfoValue(), -1);
    ASSERT_TRUE(mpDirectory->Delete(Symbol("doomed.txt")));
    char buffer[4] = {};
    uint32_t processed = 0;
    EXPECT_FALSE(ReadAt(*stream, 0, buffer, sizeof(buffer), processed));
    EXPECT_FALSE(WriteAt(*stream, 0, "x"));
    DataStreamCopyOp copy;
    copy.mSize = 5;
    EXPECT_FALSE(stream->Copy(copy));
    EXPECT_EQ(stream->GetSize(), 5u);
}

TEST_F(DataStreamDeferredTest, NotDeferredGivesThePlainStreams)
{
    WriteTextFile(mFolder.mPath / "plain.txt", "abc");
    mpDirectory->Refresh();
    Ptr<DataStream> opened = mpDirectory->OpenDeferred(false, Symbol("plain.txt"), ResourceOpenMode::Read);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dynamic_cast<DataStreamDeferred*>(opened.Get()), nullptr);
    Ptr<DataStream> created = mpDirectory->CreateDeferred(false, String("made.txt"), ResourceOpenMode::Write);
    ASSERT_TRUE(created);
    EXPECT_EQ(dynamic_cast<DataStreamDeferred*>(created.Get()), nullptr);
    EXPECT_TRUE(fs::exists(mFolder.mPath / "made.txt"));
}
} // namespace
