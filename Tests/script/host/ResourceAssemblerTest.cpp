// Mounting game data through the script host: real description scripts written by the test run in
// name order with their own folder, the assembler builds locations and sets from them (archives of
// every version included), the user folder shadows what they mount, sets left pending enable after
// the next mount, and failures go to the console while the mount succeeds.

#include "../LuaTestState.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "resources/patchset/UserDataLocations.h"
#include "streams/DataStream.h"
#include "support/ArchiveBuilder.h"
#include "support/ConsoleCapture.h"
#include "support/ResourceSetsReset.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace
{
constexpr const char* kConstantDescription = R"lua(
local set = CreateSetDescription("%NAME%")
set.logicalDestination = "<>"
set.enableMode = "constant"
set.priority = 5
RegisterSetDescription(set)
)lua";

std::string Described(const char* name)
{
    std::string text = kConstantDescription;
    text.replace(text.find("%NAME%"), 6, name);
    return text;
}

class AssemblerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetResourceSets();
        for (TempFolder* folder : {&mFirst, &mSecond})
            ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(folder->mPath.c_str()));
    }
    void TearDown() override
    {
        if (IsScriptingActive())
            ShutdownScripting();
        ResetResourceSets();
    }

    static void Write(const TempFolder& folder, const char* name, const std::string& text)
    {
        std::ofstream(folder.mPath / name, std::ios::binary) << text;
    }
    static void WriteArchive(const TempFolder& folder, const char* name, const std::vector<ArchiveMember>& members,
                             int version)
    {
        ArchiveLayout layout;
        layout.version = version;
        const std::vector<uint8_t> bytes = BuildArchive(members, layout);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(folder.mPath / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The bytes of a resource found by bare name through the root, or "<none>".
    static std::string LoadByBareName(const char* name)
    {
        Ptr<ResourceConcreteLocation> location = ResourceFindLocation(Symbol(name));
        Ptr<DataStream> stream =
            location ? location->Open(Symbol(name), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)
                     : Ptr<DataStream>();
        if (!stream)
            return "<none>";
        std::string bytes(stream->GetSize(), '\0');
        DataStreamOp op;
        op.mpBuffer = bytes.data();
        op.mSize = static_cast<uint32_t>(bytes.size());
        if (!bytes.empty() && (!stream->Read(op) || op.mProcessed != bytes.size()))
            return "<read failed>";
        return bytes;
    }
    static ResourceLocation_VHArchive* Archive(const char* file)
    {
        Ptr<ResourceLocation_VHArchive> found;
        return FindArchiveLocation(found, String(file)).Get();
    }
    static Ptr<ResourceDirectory> Inject(const TempFolder& folder)
    {
        Ptr<ResourceDirectory> directory = ResourceDirectory::Create(String(folder.mPath.c_str()), false);
        InjectLocationIntoResourceSystem(directory);
        return directory;
    }
    static bool Mount() { return ResourceFramer::Get()->MountGameData(); }
    static std::string FolderText(const TempFolder& folder) { return folder.mPath.string() + "/"; }
    static bool Logged(const ConsoleCapture& console, const char* category, const std::string& part)
    {
        for (const std::string& line : console.TextsOf(category))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempFolder mFirst{"assembler_first"};
    TempFolder mSecond{"assembler_second"};
};

TEST_F(AssemblerTest, AMountBuildsTheSetsAndLocationsOfADescription)
{
    Write(mFirst, "_resgame.lua", Described("Game"));
    Write(mFirst, "hero.prop", "hero");
    ASSERT_FALSE(IsScriptingActive());
    Inject(mFirst);
    EXPECT_TRUE(Mount());
    EXPECT_FALSE(IsScriptingActive()) << "the mount stops the host it started";

    Ptr<ResourceConcreteLocation> found = ResourceFindLocation(Symbol("HERO.prop"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mName, Symbol("<Game>/"));
    Ptr<ResourcePatchSet> main = ResourcePatchSet::Find(Symbol("Game"));
    Ptr<ResourcePatchSet> data = ResourcePatchSet::Find(Symbol("Game Game Data"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(data);
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(data->IsEnabled());
    EXPECT_EQ(main->GetPriority(), 5);
    EXPECT_EQ(main->GetFlags() & ~static_cast<uint32_t>(ResourcePatchSet::eFlag_Enabled), 0u);
    EXPECT_TRUE(ResourceLogicalLocation::Find(Symbol("<Game>")));

    const ResourceFramer::ResourceLocationConfiguration* configuration =
        ResourceFramer::Get()->FindConfiguration(String("GAME"));
    ASSERT_NE(configuration, nullptr);
    EXPECT_STREQ(configuration->setName.c_str(), "Game");
    EXPECT_STREQ(configuration->logicalName.c_str(), "<Game>");
    EXPECT_STREQ(configuration->logicalDestination.c_str(), "<>");
    EXPECT_STREQ(configuration->localDir.c_str(), FolderText(mFirst).c_str());
    EXPECT_STREQ(configuration->enableMode.c_str(), "constant");
    EXPECT_STREQ(configuration->version.c_str(), "trunk");
    EXPECT_STREQ(configuration->gameDataName.c_str(), "Game Game Data");
    EXPECT_STREQ(configuration->gameDataEnableMode.c_str(), "constant");
    EXPECT_EQ(configuration->priority, 5);
    EXPECT_TRUE(configuration->localDirIncludeBase);
    EXPECT_TRUE(configuration->localDirRecurse);
    ASSERT_EQ(configuration->localDirExclude.size(), 1u);
    EXPECT_STREQ(configuration->localDirExclude.begin()->c_str(), "_dev/");
    EXPECT_TRUE(configuration->gameDataArchives.empty());
}

TEST_F(AssemblerTest, ArchivesOfEveryVersionMountIntoTheGameDataSet)
{
    struct Case
    {
        int version;
        const char* file;
        const char* member;
        const char* bytes;
        int32_t cacheMode;
    };
    // The file name picks the cache mode; only "mem" applies at once, so "_sync" is not disk-cached.
    const Case cases[] = {
        {2, "data_v2_MEM.vha", "two.prop", "v2", ResourceLocation_VHArchive::kCacheMemory},
        {3, "data_v3_sync.vha", "three.prop", "v3", ResourceLocation_VHArchive::kCacheNone},
        {4, "data_v4.vha", "four.prop", "v4", ResourceLocation_VHArchive::kCacheNone},
    };
    std::string archives;
    for (const Case& c : cases)
    {
        WriteArchive(mFirst, c.file, {{c.member, c.bytes}, {"shared.prop", c.bytes}}, c.version);
        archives += std::string("_currentDirectory .. '") + c.file + "', ";
    }
    Write(mFirst, "shared.prop", "loose");
    Write(mFirst, "_resarch.lua",
          Described("Arch") + "local set = _resourceRegistry.Arch\nset.gameDataArchives = { " + archives +
              "'/no/such/folder/x.vha' }\n");
    ConsoleCapture console;
    Inject(mFirst);
    EXPECT_TRUE(Mount());

    Ptr<ResourcePatchSet> data = ResourcePatchSet::Find(Symbol("Arch Game Data"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->IsEnabled());
    // The folder first, then the archives in list order; the unknown folder is skipped.
    ASSERT_EQ(data->GetMappings().size(), 1u + std::size(cases));
    EXPECT_EQ(data->GetMappings()[0].mSrcLocation, Symbol("<Arch>/"));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        ResourceLocation_VHArchive* archive = Archive(c.file);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(data->GetMappings()[i + 1].mSrcLocation, archive->mName);
        EXPECT_EQ(data->GetMappings()[i + 1].mDstLocation, Symbol("<Arch>"));
        EXPECT_TRUE(archive->IsEnabled());
        EXPECT_EQ(archive->GetCacheMode(), c.cacheMode);
        EXPECT_EQ(archive->IsCachingRequested(), c.cacheMode != ResourceLocation_VHArchive::kCacheNone);
        EXPECT_EQ(LoadByBareName(c.member), c.bytes);
        const std::string shouting =
            std::string(c.member).replace(0, 1, 1, static_cast<char>(std::toupper(c.member[0])));
        EXPECT_EQ(ResourceFindLocation(Symbol(shouting.c_str())).Get(), archive);
    }
    // Loose files come before the archives of the same set.
    EXPECT_EQ(LoadByBareName("shared.prop"), "loose");
    EXPECT_EQ(ResourceFramer::Get()->FindConfiguration(String("arch"))->gameDataArchives.size(), std::size(cases) + 1);

    // The set and archive functions see what the archives hold.
    BootedLuaTestState lua;
    struct ScriptCase
    {
        const char* chunk;
        std::string result;
    };
    const ScriptCase scriptCases[] = {
        {"return ResourceSetResourceExists('Arch Game Data', 'FOUR.prop')", "true"},
        {"return ResourceSetResourceExists('Arch Game Data', 'five.prop')", "false"},
        {"return ResourceSetResourceExists('Arch', 'two.prop')", "true"},
        {"return ResourceSetResourceGetLocationID('Arch Game Data', 'three.prop') == ResourceSetResourceGetLocationID("
         "'Arch Game Data', 'THREE.PROP')",
         "true"},
        {"return table.concat(ResourceAchiveFind('DATA_V*.vha'), ',')", "data_v2_MEM.vha,data_v3_sync.vha,data_v4.vha"},
        {"return ResourceArchiveIsActive('data_v3_sync.vha')", "true"},
    };
    for (const ScriptCase& c : scriptCases)
    {
        ASSERT_TRUE(lua.Run(c.chunk)) << c.chunk << ": " << lua.error;
        EXPECT_EQ(luaL_tolstring(lua.L, -1, nullptr), c.result) << c.chunk;
        lua_settop(lua.L, 0);
    }
    ASSERT_TRUE(lua.Run("return ResourceSetResourceGetLocationID('Arch Game Data', 'three.prop')")) << lua.error;
    EXPECT_EQ(GetSymbolFromLua(lua.L, -1), Archive("data_v3_sync.vha")->mName);
    lua_settop(lua.L, 0);

    // Disabling the set unloads the archives' tables; enabling brings them back.
    ASSERT_TRUE(data->Disable(true));
    EXPECT_FALSE(Archive("data_v4.vha")->IsEnabled());
    EXPECT_EQ(LoadByBareName("four.prop"), "<none>");
    ASSERT_TRUE(lua.Run("return ResourceArchiveIsActive('data_v4.vha')")) << lua.error;
    EXPECT_FALSE(lua_toboolean(lua.L, -1));
    ASSERT_TRUE(data->Enable(true, true));
    EXPECT_EQ(LoadByBareName("four.prop"), "v4");
}

TEST_F(AssemblerTest, TheUserFolderShadowsMountedGameData)
{
    TempFolder user{"assembler_user"};
    Write(mFirst, "_resgame.lua",
          Described("Game") + "_resourceRegistry.Game.gameDataArchives = { _currentDirectory .. 'data.vha' }\n");
    Write(mFirst, "hero.prop", "game");
    WriteArchive(mFirst, "data.vha", {{"villain.prop", "archived"}, {"prefs.prop", "archived"}}, 4);
    Write(user, "HERO.prop", "user");
    Write(user, "villain.prop", "user");
    Inject(mFirst);
    EXPECT_TRUE(Mount());
    EXPECT_EQ(LoadByBareName("hero.prop"), "game");
    EXPECT_EQ(LoadByBareName("villain.prop"), "archived");

    Ptr<ResourceConcreteLocation> userFolder =
        ResourceConcreteLocation_Directory::Create(Symbol("<UserFolder>/"), String(user.mPath.c_str()), false);
    ASSERT_TRUE(userFolder);
    CreateUserDataLocation(userFolder);
    struct Case
    {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"hero.prop", "user"},
        {"villain.prop", "user"},
        {"prefs.prop", "archived"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadByBareName(c.name), c.bytes) << c.name;

    // The listing gives the resource, then every set that holds it (the main set through its logical
    // location) with its priority.
    BootedLuaTestState lua;
    ConsoleCapture console;
    ASSERT_TRUE(lua.Run("ResourcePrintLocations('villain.prop')")) << lua.error;
    const std::vector<std::string> lines = console.TextsOf("");
    ASSERT_EQ(lines.size(), 4u);
    const String userAddress = userFolder->GetAddress().CreateChild(Symbol("villain.prop")).ToString();
    EXPECT_NE(lines[0].find(userAddress.c_str()), std::string::npos) << lines[0];
    std::string listing;
    for (const std::string& line : lines)
        listing += line;
    struct Held
    {
        const char* set;
        int priority;
    };
    for (const Held& held : {Held{kUserDataSetName, 0}, Held{"Game Game Data", 0}, Held{"Game", 5}})
    {
        const std::string part =
            std::string("(set ") + Symbol(held.set).AsString() + ", priority " + std::to_string(held.priority) + ")";
        EXPECT_NE(listing.find(part), std::string::npos) << held.set << " in " << listing;
    }
}

TEST_F(AssemblerTest, ASetMissingALocationStaysPendingAndEnablesAfterTheNextMount)
{
    Write(mFirst, "_resbase.lua", Described("Base") + R"lua(
ResourceSetCreate("Later", 50)
ResourceSetMapLocation("Later", "<>", "<Extra>")
ResourceSetEnable("Later")
)lua");
    Write(mSecond, "_resextra.lua", R"lua(
local set = CreateSetDescription("Extra")
set.enableMode = "bootable"
RegisterSetDescription(set)
)lua");
    Write(mSecond, "extra.prop", "extra");

    ConsoleCapture console;
    Inject(mFirst);
    EXPECT_TRUE(Mount());
    Ptr<ResourcePatchSet> later = ResourcePatchSet::Find(Symbol("Later"));
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->IsEnabled());
    EXPECT_TRUE(later->IsPending());
    EXPECT_TRUE(Logged(console, "Resources", "waits for a location"));
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("extra.prop")));

    Inject(mSecond);
    EXPECT_TRUE(Mount());
    EXPECT_TRUE(later->IsEnabled());
    EXPECT_FALSE(later->IsPending());
    EXPECT_TRUE(ResourcePatchSet::GetPending().empty());
    EXPECT_EQ(later->GetPriority(), 50);
    // "Extra" maps nothing into the root itself (bootable, no destination); "Later" does.
    EXPECT_FALSE(ResourcePatchSet::Find(Symbol("Extra"))->IsEnabled());
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("extra.prop")));
}

TEST_F(AssemblerTest, DescriptionsRunInNameOrderEachSeeingItsOwnFolder)
{
    const char* record = "order = order or {}\norder[#order + 1] = _currentFile .. '@' .. _currentDirectory\n";
    Write(mFirst, "_resb.lua", record);
    Write(mFirst, "_resa.lua", record);
    Write(mFirst, "_resc.LUA", record); // mounts the folder, never runs
    Write(mSecond, "_resb.lua", record);
    BootedLuaTestState lua;
    Inject(mFirst);
    Inject(mSecond);
    EXPECT_TRUE(Mount());
    EXPECT_TRUE(IsScriptingActive()) << "a host that was running stays";
    ASSERT_TRUE(lua.Run("return table.concat(order, '|'), _registerCollections")) << lua.error;
    const std::string expected =
        "_resa.lua@" + FolderText(mFirst) + "|_resb.lua@" + FolderText(mFirst) + "|_resb.lua@" + FolderText(mSecond);
    EXPECT_EQ(lua_tostring(lua.L, -2), expected);
    EXPECT_TRUE(lua_toboolean(lua.L, -1));
}

TEST_F(AssemblerTest, TheHigherDescriptionPriorityWinsWhicheverRunsFirst)
{
    struct Case
    {
        int first;
        int second;
        const char* winner;
        bool reported;
    };
    const Case cases[] = {
        {0, 1000, "second", false},
        {1000, 0, "first", true},
        {7, 7, "first", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        ResetResourceSets();
        for (TempFolder* folder : {&mFirst, &mSecond})
            ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(folder->mPath.c_str()));
        for (auto [folder, priority, tag] :
             {std::tuple{&mFirst, c.first, "first"}, std::tuple{&mSecond, c.second, "second"}})
            Write(*folder, "_resshared.lua",
                  "local set = CreateSetDescription('Shared')\nset.descriptionPriority = " + std::to_string(priority) +
                      "\nset.tag = '" + tag + "'\nRegisterSetDescription(set)\n");
        BootedLuaTestState lua;
        ConsoleCapture console;
        Inject(mFirst);
        Inject(mSecond);
        EXPECT_TRUE(Mount());
        ASSERT_TRUE(lua.Run("return _resourceRegistry.Shared.tag")) << lua.error;
        EXPECT_STREQ(lua_tostring(lua.L, -1), c.winner);
        EXPECT_EQ(Logged(console, "Resources", "Cannot register location configuration Shared"), c.reported);
        ASSERT_NE(ResourceFramer::Get()->FindConfiguration(String("shared")), nullptr);
        EXPECT_EQ(ResourceFramer::Get()->FindConfiguration(String("shared"))->descriptionPriority,
                  std::max(c.first, c.second));
    }
}

TEST_F(AssemblerTest, ScriptsOfDownloadedFoldersNeverRun)
{
    Write(mFirst, "_resgame.lua", Described("Downloaded"));
    Write(mFirst, "downloaded.prop", "downloaded");
    Ptr<ResourceDirectory> directory = Inject(mFirst);
    directory->SetOrigin(ResourceDirectory::Origin::Downloaded);
    ConsoleCapture console;
    EXPECT_TRUE(Mount());
    EXPECT_EQ(ResourceFramer::Get()->GetMountCounter(), 1);
    EXPECT_FALSE(ResourcePatchSet::Find(Symbol("Downloaded")));
    // The framer maps the folder in itself, and says nothing of the scripts it leaves alone.
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("downloaded.prop")));
    EXPECT_FALSE(Logged(console, "Resources", "are not run"));
    directory->SetOrigin(ResourceDirectory::Origin::Local);
}

TEST_F(AssemblerTest, BrokenDescriptionsAreReportedAndTheOthersStillAssemble)
{
    Write(mFirst, "_resa_broken.lua", "this is not Lua");
    Write(mFirst, "_resb_nolocal.lua", R"lua(
local set = CreateSetDescription("NoBase")
set.localDirIncludeBase = false
RegisterSetDescription(set)
local outside = CreateSetDescription("Outside")
outside.localDir = "/"
RegisterSetDescription(outside)
local climbing = CreateSetDescription("Climbing")
climbing.localDir = _currentDirectory .. "../"
RegisterSetDescription(climbing)
local bad = CreateSetDescription("Bad")
bad.logicalName = nil
RegisterSetDescription(bad)
)lua");
    Write(mFirst, "_resc_good.lua", Described("Good"));
    Write(mFirst, "good.prop", "good");
    ConsoleCapture console;
    Inject(mFirst);
    EXPECT_TRUE(Mount());
    EXPECT_FALSE(console.TextsOf("ScriptError").empty()) << "the syntax error";
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("good.prop")));
    EXPECT_TRUE(Logged(console, "Resources", "Resource description Bad not assembled"));
    for (const char* name : {"<Outside>/", "<Climbing>/", "<NoBase>/"})
        EXPECT_FALSE(ResourceLogicalLocation::Find(Symbol(name))) << name;
    EXPECT_TRUE(Logged(console, "Resources", "Attempting to create concrete location <Outside>/"));
    EXPECT_TRUE(Logged(console, "Resources", "Attempting to create concrete location <Climbing>/"));
    EXPECT_TRUE(ResourcePatchSet::Find(Symbol("NoBase Game Data"))->GetMappings().empty());
}
} // namespace
