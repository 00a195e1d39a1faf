// The resource set and location script functions: creating sets with their flags, the results for
// unknown sets (kept as they are, each with its diagnostic), listing with filters, enabling and
// disabling, descriptions handed to the engine (hostile tables included), and folders that scripts
// may or may not mount.

#include "../ScriptTestState.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"
#include "support/ResourceSetsReset.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

namespace
{
class ResourceSetFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetResourceSets();
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(mGame.mPath.c_str()));
    }
    void TearDown() override { ResetResourceSets(); }

    const ResourceFramer::ResourceLocationConfiguration& LastConfiguration() const
    {
        return ResourceFramer::Get()->GetConfigurations().back();
    }

    ScriptTestState mLua;
    TempFolder mGame{"setfunctions_game"};
};

TEST_F(ResourceSetFunctionsTest, CreateTakesFlagsFromItsArgumentsOnce)
{
    struct Case
    {
        const char* call;
        const char* name;
        int32_t priority;
        uint32_t flags;
    };
    const Case cases[] = {
        {"ResourceSetCreate('Dev', -9999)", "Dev", -9999, ResourcePatchSet::eFlag_Dynamic},
        {"ResourceSetCreate('X', 0, false, false, false)", "X", 0, 0},
        {"ResourceSetCreate('Boot', 3, true, true, false)", "Boot", 3,
         ResourcePatchSet::eFlag_Dynamic | ResourcePatchSet::eFlag_Bootable},
        {"ResourceSetCreate('Lang', 1, true, false, true)", "Lang", 1,
         ResourcePatchSet::eFlag_Dynamic | ResourcePatchSet::eFlag_Sticky},
        {"ResourceSetCreate('Nil', nil, nil)", "Nil", 0, ResourcePatchSet::eFlag_Dynamic},
        {"ResourceSetCreate('Huge', 1e30)", "Huge", INT32_MAX, ResourcePatchSet::eFlag_Dynamic},
        {"ResourceSetCreate('Tiny', -1e30)", "Tiny", INT32_MIN, ResourcePatchSet::eFlag_Dynamic},
        {"ResourceSetCreate('NaN', 0/0)", "NaN", 0, ResourcePatchSet::eFlag_Dynamic},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(mLua.Run(c.call), "(nil)");
        Ptr<ResourcePatchSet> set = ResourcePatchSet::Find(Symbol(c.name));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->GetPriority(), c.priority);
        EXPECT_EQ(set->GetFlags(), c.flags);
    }
    // Again with other arguments: nothing changes, and no second set appears.
    mLua.Run("ResourceSetCreate('x', 12, true, true, true)");
    EXPECT_EQ(ResourcePatchSet::Find(Symbol("X"))->GetFlags(), 0u);
    EXPECT_EQ(ResourcePatchSet::Find(Symbol("X"))->GetPriority(), 0);
    EXPECT_EQ(
        mLua.Run("return ResourceSetIsDynamic('Dev'), ResourceSetIsBootable('Boot'), ResourceSetIsSticky('Lang')"),
        "true");
    EXPECT_EQ(mLua.Run("return select('#', ResourceSetIsBootable('Dev')), ResourceSetIsBootable('Dev')"), "1");

    ConsoleCapture console;
    mLua.Run("ResourceSetCreate('')");
    EXPECT_EQ(console.TextsOf("ScriptError").size(), 1u);
    std::vector<Ptr<ResourcePatchSet>> all;
    ResourcePatchSet::GetAll(all);
    EXPECT_EQ(all.size(), std::size(cases));
}

TEST_F(ResourceSetFunctionsTest, UnknownSetsGiveTheirDocumentedResults)
{
    struct Case
    {
        const char* chunk;
        const char* result;
        size_t diagnostics;
    };
    const Case cases[] = {
        {"return select('#', ResourceSetIsBootable('nope'))", "0", 1},
        {"return select('#', ResourceSetIsDynamic('nope'))", "0", 1},
        {"return select('#', ResourceSetIsSticky('nope'))", "0", 1},
        {"return ResourceSetEnabled('nope')", "false", 1},
        {"return ResourceSetResourceExists('nope', 'a.prop')", "true", 1},
        {"return select('#', ResourceSetDisable('nope')), ResourceSetDisable('nope') == nil", "1", 2},
        {"return ResourceSetResourceGetLocationID('nope', 'a.prop')", "(nil)", 1},
        {"return ResourceSetExists('nope')", "false", 0},
        {"ResourceSetEnable('nope') ResourceSetMapLocation('nope', '<>', '<x>') ResourceSetChangePriority('nope', 3)",
         "(nil)", 0},
        {"return ResourceSetResourceGetURL('nope', 'a.prop')", "(nil)", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        ConsoleCapture console;
        EXPECT_EQ(mLua.Run(c.chunk), c.result);
        EXPECT_EQ(console.TextsOf("ScriptError").size(), c.diagnostics);
    }
    EXPECT_FALSE(ResourcePatchSet::Find(Symbol("nope")));
    EXPECT_EQ(mLua.Run("return select('#', ResourceInitializeSubprojects(1, 'two', nil, 4))"), "4");
}

TEST_F(ResourceSetFunctionsTest, GetAllListsByNameWithFilters)
{
    mLua.Run("ResourceSetCreate('Constant', 0, false) ResourceSetCreate('Dynamic') "
             "ResourceSetCreate('Bootable', 0, true, true) ResourceSetCreate('Sticky', 0, false, false, true)");
    struct Case
    {
        const char* call;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"ResourceSetGetAll()", {"Constant", "Dynamic", "Bootable", "Sticky"}},
        {"ResourceSetGetAll('', true)", {"Dynamic", "Bootable"}},
        {"ResourceSetGetAll(nil, false, true)", {"Bootable"}},
        {"ResourceSetGetAll('', false, false, true)", {"Sticky"}},
        {"ResourceSetGetAll('', true, false, true)", {}},
        {"ResourceSetGetAll('Project')", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        std::set<std::string> expected;
        std::string chunk = "local t = " + std::string(c.call) +
                            " local seen = {} "
                            "for i, v in ipairs(t) do seen[#seen + 1] = tostring(v) end "
                            "return #t .. ':' .. table.concat(seen, ',')";
        std::string names;
        for (const std::string& name : c.names)
        {
            lua_settop(mLua.L, 0);
            PushSymbol(mLua.L, Symbol(name.c_str()));
            expected.insert(luaL_tolstring(mLua.L, -1, nullptr));
        }
        lua_settop(mLua.L, 0);
        const std::string result = mLua.Run(chunk.c_str());
        const size_t colon = result.find(':');
        ASSERT_NE(colon, std::string::npos) << result;
        EXPECT_EQ(std::stoul(result.substr(0, colon)), c.names.size());
        std::set<std::string> listed;
        std::string rest = result.substr(colon + 1);
        for (size_t start = 0; !rest.empty() && start <= rest.size();)
        {
            const size_t comma = rest.find(',', start);
            listed.insert(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        EXPECT_EQ(listed, expected);
    }
}

TEST_F(ResourceSetFunctionsTest, EnableMapsAndKeepsThePriorityOfAnEnabledSet)
{
    std::ofstream(mGame.mPath / "hero.prop") << "hero";
    ASSERT_EQ(
        mLua.Run(("return ResourceCreateConcreteDirectoryLocation('<Game>/', '" + mGame.mPath.string() + "')").c_str()),
        "true");
    mLua.Run("ResourceSetCreate('Game', 0, false) ResourceSetMapLocation('Game', '<>', '<Game>/')");
    EXPECT_EQ(mLua.Run("return ResourceSetEnabled('Game'), ResourceSetResourceExists('Game', 'HERO.prop')"), "false");
    EXPECT_EQ(mLua.Run("return ResourceSetResourceExists('Game', 'HERO.prop')"), "true");
    EXPECT_EQ(mLua.Run("return ResourceSetResourceExists('Game', 'villain.prop')"), "false");
    mLua.Run("ResourceSetEnable('Game', 7)");
    EXPECT_EQ(mLua.Run("return ResourceSetEnabled('Game')"), "true");
    EXPECT_EQ(ResourcePatchSet::Find(Symbol("Game"))->GetPriority(), 7);
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("hero.prop")));
    mLua.Run("ResourceSetEnable('Game', 99)");
    EXPECT_EQ(ResourcePatchSet::Find(Symbol("Game"))->GetPriority(), 7);

    EXPECT_EQ(mLua.Run("return ResourceSetResourceGetLocationID('Game', 'hero.prop') == "
                       "ResourceSetResourceGetLocationID('Game', 'HERO.PROP')"),
              "true");
    lua_settop(mLua.L, 0);
    ASSERT_EQ(luaL_dostring(mLua.L, "return ResourceSetResourceGetLocationID('Game', 'hero.prop')"), 0);
    EXPECT_EQ(GetSymbolFromLua(mLua.L, -1), Symbol("<Game>/"));
    lua_settop(mLua.L, 0);

    EXPECT_EQ(mLua.Run("return ResourceSetDisable('Game')"), "true");
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("hero.prop")));
    mLua.Run("ResourceSetDefaultLocation('<Game>\\\\')");
    EXPECT_EQ(GetDefaultLocation().Get(), ResourceLocationFind(Symbol("<Game>/")).Get());
}

TEST_F(ResourceSetFunctionsTest, LocationsReachOnlyFoldersInsideTheRoots)
{
    TempFolder outside("setfunctions_outside");
    const std::string game = mGame.mPath.string();
    // Folders are indexed when first mounted, so the description is there from the start.
    std::ofstream(mGame.mPath / "_resinjected.lua") << "-- nothing to describe";
    struct Case
    {
        std::string chunk;
        const char* result;
        bool made;
    };
    const Case cases[] = {
        {"return ResourceCreateConcreteDirectoryLocation('<In>/', '" + game + "')", "true", true},
        {"return ResourceCreateConcreteDirectoryLocation('<In>/', '" + outside.mPath.string() + "')", "true", true},
        {"return ResourceCreateConcreteDirectoryLocation('<Out>/', '" + outside.mPath.string() + "')", "false", false},
        {"return ResourceCreateConcreteDirectoryLocation('<Up>/', '" + game + "/..')", "false", false},
        {"return ResourceCreateConcreteDirectoryLocation('', '" + game + "')", "false", false},
        {"return ResourceLocationInjectIntoResourceSystem('" + outside.mPath.string() + "')", "false", false},
        {"return ResourceLocationInjectIntoResourceSystem('" + game + "/../')", "false", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(mLua.Run(c.chunk.c_str()), c.result);
    }
    EXPECT_TRUE(ResourceLocationFind(Symbol("<In>/")));
    EXPECT_FALSE(ResourceLocationFind(Symbol("<Out>/")));
    EXPECT_FALSE(ResourceLocationFind(Symbol("<Up>/")));
    auto* existing = dynamic_cast<ResourceConcreteLocation_Directory*>(ResourceLocationFind(Symbol("<In>/")).Get());
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(std::string(existing->GetDirectory()->mPath.c_str()).find(outside.mPath.string()), std::string::npos)
        << "the existing location is left as it was";

    mLua.Run("ResourceCreateLogicalLocation('<Mine>') ResourceCreateLogicalLocation('<Mine>') "
             "ResourceCreateLogicalLocation('')");
    EXPECT_EQ(mLua.Run("return ResourceExistsLogicalLocation('<MINE>'), ResourceExistsLogicalLocation('<Other>')"),
              "true");
    EXPECT_EQ(mLua.Run("return ResourceExistsLogicalLocation('<Other>')"), "false");
    EXPECT_FALSE(ResourceLogicalLocation::Find(Symbol("")));

    // A folder inside the roots with a description mounts at once.
    EXPECT_EQ(mLua.Run(("return ResourceLocationInjectIntoResourceSystem('" + game + "')").c_str()), "true");
    EXPECT_EQ(ResourceFramer::Get()->GetMountCounter(), 1);
    EXPECT_FALSE(IsScriptingActive());
}

TEST_F(ResourceSetFunctionsTest, ArchiveLocationsReportWhatStopsThem)
{
    std::ofstream(mGame.mPath / "data.vharch") << "not yet an archive";
    mLua.Run(("ResourceCreateConcreteDirectoryLocation('<Game>/', '" + mGame.mPath.string() + "')").c_str());
    struct Case
    {
        const char* chunk;
        const char* part;
    };
    const Case cases[] = {
        {"ResourceCreateConcreteArchiveLocation('<Game>/', 'data.vharch', '<Game>/', 'mem')",
         "location <Game>/ exists already"},
        {"ResourceCreateConcreteArchiveLocation('<A>/', 'data.vharch', '<Nowhere>/')", "no location <Nowhere>/"},
        {"ResourceCreateConcreteArchiveLocation('<A>/', 'missing.vharch', '<Game>/', 'hdd')", "cannot open"},
        {"ResourceCreateConcreteArchiveLocation('<A>/', 'data.vharch', '<Game>/', 'hdd')", "is not mounted"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        ConsoleCapture console;
        EXPECT_EQ(mLua.Run(c.chunk), "(nil)");
        const std::vector<std::string> lines = console.TextsOf("ScriptError");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.part), std::string::npos) << lines[0];
    }
    EXPECT_FALSE(ResourceLogicalLocation::Find(Symbol("<A>/")));
}

TEST_F(ResourceSetFunctionsTest, DescriptionsReachTheEngineFieldByField)
{
    mLua.Run(R"lua(RegisterResourceDescriptionWithEngine({
        name = "Project", setName = "Main", descriptionFilenameOverride = "o.lua", logicalName = "<Project>",
        logicalDestination = "<>", priority = 12, localDir = "data/", enableMode = "constant", version = "v2",
        descriptionPriority = -3, gameDataName = "Project Data", gameDataPriority = 1e12,
        gameDataEnableMode = "bootable", localDirIncludeBase = 1, localDirRecurse = false,
        localDirIncludeOnly = { "a/", "b/", "a/" }, localDirExclude = { "_dev/" },
        gameDataArchives = { x = "one.vharch", [5] = "two.vharch" }, Name = "ignored", extra = true })
    )lua");
    ASSERT_EQ(ResourceFramer::Get()->GetConfigurations().size(), 1u);
    const ResourceFramer::ResourceLocationConfiguration& c = LastConfiguration();
    EXPECT_STREQ(c.name.c_str(), "Project");
    EXPECT_STREQ(c.setName.c_str(), "Main");
    EXPECT_STREQ(c.descriptionFilenameOverride.c_str(), "o.lua");
    EXPECT_STREQ(c.logicalName.c_str(), "<Project>");
    EXPECT_STREQ(c.logicalDestination.c_str(), "<>");
    EXPECT_EQ(c.priority, 12);
    EXPECT_STREQ(c.localDir.c_str(), "data/");
    EXPECT_STREQ(c.enableMode.c_str(), "constant");
    EXPECT_STREQ(c.version.c_str(), "v2");
    EXPECT_EQ(c.descriptionPriority, -3);
    EXPECT_STREQ(c.gameDataName.c_str(), "Project Data");
    EXPECT_EQ(c.gameDataPriority, INT32_MAX);
    EXPECT_STREQ(c.gameDataEnableMode.c_str(), "bootable");
    EXPECT_TRUE(c.localDirIncludeBase);
    EXPECT_FALSE(c.localDirRecurse);
    EXPECT_EQ(c.localDirIncludeOnly.size(), 2u);
    ASSERT_EQ(c.localDirExclude.size(), 1u);
    EXPECT_STREQ(c.localDirExclude.begin()->c_str(), "_dev/");
    EXPECT_EQ(c.gameDataArchives.size(), 2u);
    EXPECT_EQ(c.gameDataArchives.count(String("two.vharch")), 1u);
}

TEST_F(ResourceSetFunctionsTest, HostileDescriptionTablesGiveDefaultsNeverErrors)
{
    struct Case
    {
        const char* argument;
        const char* name;
        int32_t priority;
        size_t excluded;
    };
    const Case cases[] = {
        {"nil", "", 0, 0},
        {"'Project'", "", 0, 0},
        {"{ 'Project', 12 }", "", 0, 0},
        {"{ name = {}, priority = 'high', localDirExclude = 'x' }", "", 0, 0},
        {"{ name = 42, priority = '17' }", "42", 17, 0},
        {"{ priority = 0/0, localDirExclude = { {}, true, 'ok', 3 } }", "", 0, 2},
        {"{ priority = -1e40, localDirExclude = setmetatable({}, { __index = function() error('no') end }) }", "",
         INT32_MIN, 0},
        {"setmetatable({ name = 'raw' }, { __index = function() error('no') end, __pairs = function() error('no') end "
         "})",
         "raw", 0, 0},
        {"{ name = setmetatable({}, { __tostring = function() error('no') end }) }", "", 0, 0},
        {"{ name = string.rep('n', 100000) }", nullptr, 0, 0},
        {"(function() local t = {} for i = 1, 5000 do t[i] = 'd' .. i end return { localDirExclude = t } end)()", "", 0,
         5000},
        {"(function() local t = {} t.name = 'self' t.localDirExclude = t return t end)()", "self", 0, 1},
    };
    size_t expectedCount = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        const std::string chunk = std::string("RegisterResourceDescriptionWithEngine(") + c.argument + ")";
        EXPECT_EQ(mLua.Run(chunk.c_str()), "(nil)");
        ASSERT_EQ(ResourceFramer::Get()->GetConfigurations().size(), ++expectedCount);
        const ResourceFramer::ResourceLocationConfiguration& configuration = LastConfiguration();
        if (c.name != nullptr)
            EXPECT_STREQ(configuration.name.c_str(), c.name);
        else
            EXPECT_EQ(configuration.name.length(), 100000u);
        EXPECT_EQ(configuration.priority, c.priority);
        EXPECT_EQ(configuration.localDirExclude.size(), c.excluded);
        EXPECT_FALSE(configuration.localDirIncludeBase);
    }
}
} // namespace
