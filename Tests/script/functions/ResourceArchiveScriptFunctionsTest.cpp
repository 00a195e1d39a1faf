// The archive functions of the resource-location category, over archive files that a folder holds:
// finding archives by file-name pattern, whether one is active, its cache mode from creation and
// from scripts (unknown names and modes refused with a diagnostic), and waiting for its caching.

#include "../ScriptTestSupport.h"

#include "address/ResourceConcreteLocation.h"
#include "containers/Set.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "streams/DiskCache.h"
#include "support/ArchiveBuilder.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
class ArchiveScriptFunctionsTest : public ScriptStateTest
{
protected:
    ArchiveScriptFunctionsTest() : mArchiveFolder("archive_functions") {}

    void SetUp() override
    {
        ScriptStateTest::SetUp();
        // The folder is indexed when its location is made, so the files come first.
        for (const char* file : kFiles)
        {
            const std::vector<uint8_t> bytes = BuildArchive({{"m.prop", "abc"}}, ArchiveLayout());
            std::ofstream(mArchiveFolder.mPath / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream(mArchiveFolder.mPath / "fa_plain.vha") << "no archive";
        mpFiles = ResourceConcreteLocation_Directory::Create(Symbol("<fa files>/"),
                                                             String(mArchiveFolder.mPath.string().c_str()), false);
        ASSERT_TRUE(mpFiles);
    }
    void TearDown() override
    {
        for (const char* name : kLocations)
            if (Ptr<ResourceConcreteLocation> made = ResourceLocationFind(Symbol(name)))
            {
                made->Disable();
                delete made.Detach();
            }
        delete mpFiles.Detach();
        ScriptStateTest::TearDown();
    }

    // Mounts file as location, with the mode word when given.
    std::string Mount(const char* location, const char* file, const char* mode = nullptr)
    {
        std::string chunk = std::string("return ResourceCreateConcreteArchiveLocation('") + location + "', '" + file +
                            "', '<fa files>/'";
        if (mode != nullptr)
            chunk += std::string(", '") + mode + "'";
        return Run((chunk + ")").c_str());
    }

    static ResourceLocation_VHArchive* Archive(const char* file)
    {
        Ptr<ResourceLocation_VHArchive> found;
        return FindArchiveLocation(found, String(file)).Get();
    }

    static constexpr const char* kFiles[] = {"fa_b_data.vha", "FA_A_data.vha", "fa_c_other.vha"};
    static constexpr const char* kLocations[] = {"<fa b>/", "<fa a>/", "<fa c>/", "<fa plain>/"};
    TempFolder mArchiveFolder;
    Ptr<ResourceConcreteLocation> mpFiles;
};

TEST_F(ArchiveScriptFunctionsTest, FindListsMatchingArchiveFileNamesInOrder)
{
    EXPECT_EQ(Run("return #ResourceAchiveFind('fa_*')"), "0");
    EXPECT_EQ(Mount("<fa b>/", "fa_b_data.vha"), "nil");
    EXPECT_EQ(Mount("<fa a>/", "fa_a_data.vha"), "nil");
    EXPECT_EQ(Mount("<fa c>/", "fa_c_other.vha"), "nil");
    EXPECT_EQ(Mount("<fa plain>/", "fa_plain.vha"), "nil");
    struct Case
    {
        const char* pattern;
        const char* names;
    };
    const Case cases[] = {
        // Archive names are as the folder spells the files; the order is the String order.
        {"fa_*", "FA_A_data.vha,fa_b_data.vha,fa_c_other.vha"},
        {"FA_?_DATA.VHA", "FA_A_data.vha,fa_b_data.vha"},
        {"*other*", "fa_c_other.vha"},
        {"fa_b_data?vha", ""},
        {"fa_plain.vha", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const std::string chunk = std::string("local t = ResourceAchiveFind('") + c.pattern +
                                  "') return type(t) .. ':' .. table.concat(t, ',')";
        EXPECT_EQ(Run(chunk.c_str()), std::string("table:") + c.names);
    }
    // A name is listed once however many locations read it.
    EXPECT_EQ(Run("return #ResourceAchiveFind('*')"), std::to_string(ResourceLocation_VHArchive::GetCount()));
}

TEST_F(ArchiveScriptFunctionsTest, ActiveFollowsTheLocationByItsExactFileName)
{
    ASSERT_EQ(Mount("<fa b>/", "fa_b_data.vha"), "nil");
    ResourceLocation_VHArchive* archive = Archive("fa_b_data.vha");
    ASSERT_NE(archive, nullptr);
    struct Case
    {
        bool enabled;
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {false, "return ResourceArchiveIsActive('fa_b_data.vha')", "false"},
        {true, "return ResourceArchiveIsActive('fa_b_data.vha')", "true"},
        {true, "return ResourceArchiveIsActive('FA_B_DATA.vha')", "false"},
        {true, "return ResourceArchiveIsActive('<fa b>/')", "false"},
        {true, "return ResourceArchiveIsActive('nothing.vha')", "false"},
        {true, "return ResourceArchiveIsActive()", "false"},
        {false, "return ResourceArchiveIsActive('fa_b_data.vha')", "false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        if (c.enabled)
            archive->Enable();
        else
            archive->Disable();
        EXPECT_EQ(Run(c.chunk), c.result);
    }
}

TEST_F(ArchiveScriptFunctionsTest, CacheModesComeFromCreationAndFromScripts)
{
    // Only "mem" caches at creation; every other word creates the archive uncached.
    struct CreateCase
    {
        const char* location;
        const char* file;
        const char* mode;
        int32_t expected;
    };
    const CreateCase creations[] = {
        {"<fa a>/", "FA_A_data.vha", "MEM", ResourceLocation_VHArchive::kCacheMemory},
        {"<fa b>/", "fa_b_data.vha", "hdd", ResourceLocation_VHArchive::kCacheNone},
        {"<fa c>/", "fa_c_other.vha", "hddsync", ResourceLocation_VHArchive::kCacheNone},
    };
    for (const CreateCase& c : creations)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Mount(c.location, c.file, c.mode), "nil");
        ASSERT_NE(Archive(c.file), nullptr);
        EXPECT_EQ(Archive(c.file)->GetCacheMode(), c.expected);
    }
    EXPECT_TRUE(Archive("FA_A_data.vha")->IsCachingRequested());
    EXPECT_FALSE(Archive("fa_b_data.vha")->IsCachingRequested());

    struct SetCase
    {
        const char* chunk;
        const char* file;
        int32_t expected;
        size_t diagnostics;
    };
    const SetCase cases[] = {
        {"ResourceArchiveSetCacheMode('fa_b_data.vha', 'none')", "fa_b_data.vha",
         ResourceLocation_VHArchive::kCacheNone, 1},
        {"ResourceArchiveSetCacheMode('fa_b_data.vha')", "fa_b_data.vha", ResourceLocation_VHArchive::kCacheNone, 1},
        {"ResourceArchiveSetCacheMode('nothing.vha', 'mem')", "fa_b_data.vha", ResourceLocation_VHArchive::kCacheNone,
         1},
        {"ResourceArchiveSetCacheMode('fa_b_data.vha', 'HDDSYNC')", "fa_b_data.vha",
         ResourceLocation_VHArchive::kCacheDisk, 0},
        {"ResourceArchiveSetCacheMode('fa_c_other.vha', 'hddasync')", "fa_c_other.vha",
         ResourceLocation_VHArchive::kCacheDiskPaused, 0},
        // A paused copy resumes as a synchronous one.
        {"ResourceArchiveSetCacheMode('fa_c_other.vha', 'hddsync')", "fa_c_other.vha",
         ResourceLocation_VHArchive::kCacheDisk, 0},
    };
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        mLog.Clear();
        EXPECT_EQ(Run(c.chunk), "nil");
        EXPECT_EQ(Archive(c.file)->GetCacheMode(), c.expected);
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.diagnostics);
    }
}

TEST_F(ArchiveScriptFunctionsTest, WaitingForCachingYieldsOnlyWhileACopyIsPending)
{
    ASSERT_EQ(Mount("<fa b>/", "fa_b_data.vha"), "nil");
    ResourceLocation_VHArchive* archive = Archive("fa_b_data.vha");
    ASSERT_NE(archive, nullptr);
    archive->Enable();
    // Outside a script thread, and for an unknown archive, the call returns at once with nothing.
    EXPECT_EQ(Run("return select('#', ResourceArchiveWaitForCaching('fa_b_data.vha'))"), "0");
    struct Case
    {
        const char* archiveName;
        bool copying;
        int framesWaited;
    };
    const Case cases[] = {
        {"nothing.vha", false, 0},
        {"fa_b_data.vha", false, 1},
        {"fa_b_data.vha", true, 3},
    };
    ASSERT_TRUE(DiskCache::Create());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.archiveName);
        // Without a cache folder the paused copy stays queued until caching stops.
        if (c.copying)
        {
            Run("ResourceArchiveSetCacheMode('fa_b_data.vha', 'hddasync')");
            ASSERT_TRUE(archive->IsCachePending());
        }
        const std::string chunk =
            std::string("step = 1 ResourceArchiveWaitForCaching('") + c.archiveName + "') step = 2";
        ASSERT_EQ(luaL_loadstring(L(), chunk.c_str()), LUA_OK);
        ASSERT_NE(RunFunctionAsThread(L(), lua_gettop(L()), 0), nullptr);
        int frames = 0;
        for (; Global("step") == "1" && frames < 5; ++frames)
        {
            if (frames == c.framesWaited - 1 && c.copying)
                archive->SetCacheMode(ResourceLocation_VHArchive::kCacheNone);
            UpdateScriptThreads(L());
        }
        EXPECT_EQ(Global("step"), "2");
        EXPECT_EQ(frames, c.framesWaited);
    }
    DiskCache::Destroy();
}
} // namespace
