#include "sound/FmodFileHooks.h"

#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

class FmodFileHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of this process's own: the test shards run side by side.
        mFolder = std::make_unique<TempFolder>("fmod_file_hooks");
        std::ofstream(mFolder->mPath / "bank.bank", std::ios::binary) << "0123456789";
        mLocation = new TestFolderLocation(mFolder->mPath, "<FmodHooks>");
    }
    void TearDown() override
    {
        delete mLocation;
        mFolder.reset();
    }

    std::string NameOf(const char* resource) const
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%" PRIx64 "/%" PRIx64, Symbol("<FmodHooks>").GetCRC(),
                      Symbol(resource).GetCRC());
        return text;
    }

    std::unique_ptr<TempFolder> mFolder;
    TestFolderLocation* mLocation = nullptr;
};

TEST_F(FmodFileHooks, OpenTurnsTheNameBackIntoTheResourceOrFailsWithNotFound)
{
    const std::string good = NameOf("bank.bank");
    const std::string slash = good.substr(0, good.find('/'));
    const std::string longPart = std::string(300, '0') + good.substr(good.find('/'));
    struct Case
    {
        std::string name;
        FMOD_RESULT result;
    };
    const Case cases[] = {
        {good, FMOD_OK},
        {slash, FMOD_ERR_FILE_NOTFOUND},                                    // no '/'
        {longPart, FMOD_ERR_FILE_NOTFOUND},                                 // a part over 255 bytes
        {"xyz/" + good.substr(good.find('/') + 1), FMOD_ERR_FILE_NOTFOUND}, // not hexadecimal
        {slash + "/12g4", FMOD_ERR_FILE_NOTFOUND},
        {"1234/" + good.substr(good.find('/') + 1), FMOD_ERR_FILE_NOTFOUND}, // unknown location
        {NameOf("absent.bank"), FMOD_ERR_FILE_NOTFOUND},
        {slash + "/", FMOD_ERR_FILE_NOTFOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t size = 0;
        void* handle = nullptr;
        EXPECT_EQ(FmodFileOpen(c.name.c_str(), &size, &handle, nullptr), c.result);
        if (c.result != FMOD_OK)
        {
            EXPECT_EQ(handle, nullptr);
            continue;
        }
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(FmodFileClose(handle, nullptr), FMOD_OK);
    }
}

TEST_F(FmodFileHooks, ReadsAdvanceByTheBytesDeliveredAndReportTheEnd)
{
    uint32_t size = 0;
    void* handle = nullptr;
    ASSERT_EQ(FmodFileOpen(NameOf("bank.bank").c_str(), &size, &handle, nullptr), FMOD_OK);
    struct Case
    {
        uint32_t want;
        FMOD_RESULT result;
        uint32_t got;
        const char* bytes;
    };
    const Case cases[] = {{4, FMOD_OK, 4, "0123"},
                          {4, FMOD_OK, 4, "4567"},
                          {4, FMOD_ERR_FILE_EOF, 2, "89"},
                          {4, FMOD_ERR_FILE_EOF, 0, ""}};
    for (const Case& c : cases)
    {
        char buffer[8] = {};
        uint32_t got = 99;
        EXPECT_EQ(FmodFileRead(handle, buffer, c.want, &got, nullptr), c.result);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(std::string(buffer, got), c.bytes);
    }
    EXPECT_EQ(FmodFileSeek(handle, 7, nullptr), FMOD_OK);
    char buffer[4] = {};
    uint32_t got = 0;
    EXPECT_EQ(FmodFileRead(handle, buffer, 3, &got, nullptr), FMOD_OK);
    EXPECT_EQ(std::string(buffer, got), "789");
    EXPECT_EQ(FmodFileClose(handle, nullptr), FMOD_OK);
    EXPECT_EQ(FmodFileRead(nullptr, buffer, 3, &got, nullptr), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(got, 0u);
}

TEST_F(FmodFileHooks, ReadsOnForeignThreadsLendThemContextsUntilRemovedThreaded)
{
    uint32_t size = 0;
    void* handle = nullptr;
    ASSERT_EQ(FmodFileOpen(NameOf("bank.bank").c_str(), &size, &handle, nullptr), FMOD_OK);
    const int32_t before = GetFmodFileThreadContextCount();
    for (int i = 0; i < 2; ++i)
    {
        std::thread reader([&] {
            char buffer[2];
            uint32_t got = 0;
            FmodFileSeek(handle, 0, nullptr);
            EXPECT_EQ(FmodFileRead(handle, buffer, 2, &got, nullptr), FMOD_OK);
            EXPECT_EQ(FmodFileRead(handle, buffer, 2, &got, nullptr), FMOD_OK); // the context is kept
        });
        reader.join();
    }
    EXPECT_EQ(GetFmodFileThreadContextCount(), before + 2);
    RemoveFmodFileSystem();
    EXPECT_EQ(GetFmodFileThreadContextCount(), 0);
    FmodFileClose(handle, nullptr);
}

} // namespace
