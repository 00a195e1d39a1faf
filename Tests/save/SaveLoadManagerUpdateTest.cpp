// Serving requests: nothing pending, later requests replacing earlier ones, the patch sets a new game
// and a load switch, and a load that restores the runtime sets and placements of a save.

#include "SaveLoadTestSupport.h"

#include "dialog/DialogManager.h"
#include "dlg/DlgSystemSettings.h"
#include "script/host/ScriptManagerState.h"
#include "support/ConsoleCapture.h"
#include "support/LegacyDialogCache.h"

#include <fstream>
#include <iterator>

using savetest::SaveLoadTest;

namespace
{
constexpr uint32_t kEnabledDynamic = ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Dynamic;

class SaveLoadManagerUpdateTest : public SaveLoadTest
{
protected:
    void TearDown() override
    {
        // A served request leaves the script host a restart to make; these tests never let it.
        GetScriptManagerState().requestedScript = String();
        GetScriptManagerState().loaded = false;
        SaveLoadTest::TearDown();
    }

    static std::string ReadFileBytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static void WriteFileBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static List<Symbol> Names(std::initializer_list<const char*> names)
    {
        List<Symbol> out;
        for (const char* name : names)
            out.push_back(Symbol(name));
        return out;
    }
};

TEST_F(SaveLoadManagerUpdateTest, NothingPendingChangesNothing)
{
    ResourcePatchSet* set = PatchSet("dynamic", kEnabledDynamic);
    EXPECT_FALSE(SaveLoadManager::Update());
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_TRUE(RecordedOverlayRequests().empty());
}

TEST_F(SaveLoadManagerUpdateTest, ALaterRequestReplacesAnEarlierOne)
{
    const HandleBase bundle = NewBundle("later.bundle");
    SaveLoadManager::NewGame(String("game.lua"), Names({"kept"}));
    SaveLoadManager::Load(bundle);
    EXPECT_TRUE(SaveLoadManager::GetNewGameLuaFile().empty());
    EXPECT_TRUE(SaveLoadManager::GetNewGamePatchSets().empty());
    EXPECT_EQ(SaveLoadManager::GetLoadBundle().GetHandleObjectInfo(), bundle.GetHandleObjectInfo());
    EXPECT_EQ(SaveBundleState::Get().GetCurrentBundleHandle().GetHandleObjectInfo(), bundle.GetHandleObjectInfo());

    SaveLoadManager::NewGame(String("game.lua"), Names({"kept"}));
    EXPECT_TRUE(SaveLoadManager::GetLoadBundle().IsEmpty());
    EXPECT_TRUE(SaveBundleState::Get().GetCurrentBundleHandle().IsEmpty());
    EXPECT_EQ(SaveLoadManager::GetNewGamePatchSets().size(), 1u);
}

TEST_F(SaveLoadManagerUpdateTest, ANewGameKeepsOnlyTheDynamicSetsItNames)
{
    ResourcePatchSet* dropped = PatchSet("dropped", kEnabledDynamic);
    ResourcePatchSet* kept = PatchSet("kept", kEnabledDynamic);
    ResourcePatchSet* added = PatchSet("added", ResourcePatchSet::eFlag_Dynamic);
    // Enabled and bootable but not dynamic: no switch touches it.
    ResourcePatchSet* bootable =
        PatchSet("bootable", ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Bootable);
    SaveLoadManager::GetPendingAgentInfo()->AddDefault()->mAgentName = Symbol("Ghost");

    SaveLoadManager::NewGame(String("game.lua"), Names({"kept", "added", "missing"}));
    EXPECT_TRUE(SaveLoadManager::Update());
    EXPECT_FALSE(dropped->IsEnabled());
    EXPECT_TRUE(kept->IsEnabled());
    EXPECT_TRUE(added->IsEnabled());
    EXPECT_TRUE(bootable->IsEnabled());
    EXPECT_EQ(GetScriptManagerState().requestedScript, String("game.lua"));
    EXPECT_FALSE(GetScriptManagerState().loaded);
    EXPECT_EQ(RecordedOverlayRequests(), (std::vector<int32_t>{kRecordedShowWithFade, kRecordedMark}));
    EXPECT_EQ(RecordedOverlayKeys(),
              (std::vector<Symbol>{Symbol("Loading Screen Overlay"), Symbol("Loading Screen Overlay")}));
    // A new game keeps no placements of an earlier load, and the request is served.
    EXPECT_EQ(SaveLoadManager::GetPendingAgentInfo()->mSize, 0);
    EXPECT_TRUE(SaveLoadManager::GetNewGameLuaFile().empty());
    EXPECT_FALSE(SaveLoadManager::Update());
}

TEST_F(SaveLoadManagerUpdateTest, AFileNotEndingInLowerCaseLuaTakesTheLoadPathAndFails)
{
    ResourcePatchSet* dynamic = PatchSet("dynamic", kEnabledDynamic);
    SaveLoadManager::NewGame(String("GAME.LUA"), List<Symbol>());
    EXPECT_FALSE(SaveLoadManager::Update());
    // The reset happened: the switch still disables what nobody asked for, without a restart.
    EXPECT_FALSE(dynamic->IsEnabled());
    EXPECT_TRUE(GetScriptManagerState().requestedScript.empty());
    EXPECT_TRUE(SaveLoadManager::GetNewGameLuaFile().empty());
}

TEST_F(SaveLoadManagerUpdateTest, ALoadOfABundleThatCannotBeHadIsDroppedBeforeAnyReset)
{
    ResourcePatchSet* dynamic = PatchSet("dynamic", kEnabledDynamic);
    HandleBase missing = ObjCacheMgr::Get()->FindOrCreate(mpUser->GetAddress().CreateChild(Symbol("missing.bundle")),
                                                          GetMetaClassDescription<ResourceBundle>());
    SaveLoadManager::Load(missing);
    EXPECT_FALSE(SaveLoadManager::Update());
    EXPECT_TRUE(dynamic->IsEnabled());
    EXPECT_TRUE(SaveLoadManager::GetLoadBundle().IsEmpty());
}

// A bundle whose record is missing or cannot be read is no game to load: the running game goes on
// untouched (no teardown, no switch, no restart) and a line names the bundle.
TEST_F(SaveLoadManagerUpdateTest, ALoadOfABundleWithoutAReadableRecordFailsBeforeAnyReset)
{
    ResourcePatchSet* dynamic = PatchSet("dynamic", kEnabledDynamic);
    PropertySet* gold = RuntimeSet("unread.prop", "Gold", 7);
    GetScriptManagerState().currentScriptName = String("chapter3.lua");
    ASSERT_TRUE(SaveLoadManager::FinishSave(mpUser->GetAddress().CreateChildString(String("spoilt.bundle"))));
    GetScriptManagerState().currentScriptName = String();
    // The bundle is read again from its file, whose record's script name claims more bytes than the
    // file holds.
    SaveBundleState::Get().Reset();
    SaveLoadManager::Initialize();
    ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<SaveGame>());
    ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<ResourceBundle>());
    std::string bytes = ReadFileBytes(PathOf("spoilt.bundle"));
    const size_t text = bytes.find("chapter3.lua");
    ASSERT_NE(text, std::string::npos);
    ASSERT_GE(text, 4u);
    bytes.replace(text - 4, 4, std::string("\xff\xff\xff\x7f", 4));
    WriteFileBytes(PathOf("spoilt.bundle"), bytes);
    const HandleBase spoilt = ObjCacheMgr::Get()->FindOrCreate(
        mpUser->GetAddress().CreateChild(Symbol("spoilt.bundle")), GetMetaClassDescription<ResourceBundle>());
    ASSERT_NE(BundleOf(spoilt), nullptr);
    ClearRecordedOverlayRequests();

    for (const HandleBase& bundle : {spoilt, NewBundle("recordless.bundle")})
    {
        const std::string name = BundleOf(bundle)->mName.c_str();
        ConsoleCapture console;
        SaveLoadManager::Load(bundle);
        EXPECT_FALSE(SaveLoadManager::Update()) << name;
        EXPECT_TRUE(dynamic->IsEnabled()) << name;
        EXPECT_NE(gold->GetKeyValue<int32_t>(Symbol("Gold")), nullptr) << name;
        EXPECT_TRUE(GetScriptManagerState().requestedScript.empty()) << name;
        EXPECT_TRUE(RecordedOverlayRequests().empty()) << name;
        EXPECT_TRUE(SaveLoadManager::GetLoadBundle().IsEmpty()) << name;
        const std::vector<std::string> lines = console.TextsOf("SaveLoadManager");
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_NE(lines.back().find(name), std::string::npos) << lines.back();
    }
}

TEST_F(SaveLoadManagerUpdateTest, ALoadRestoresTheSavedSetsPatchSetsAndPlacements)
{
    ResourcePatchSet* saved = PatchSet("saved", kEnabledDynamic);
    PropertySet* gold = RuntimeSet("gold.prop", "Gold", 7);
    GetScriptManagerState().currentScriptName = String("chapter3.lua");
    ASSERT_TRUE(SaveLoadManager::SaveToAddress(mpUser->GetAddress().CreateChildString(String("round.bundle"))));
    const HandleBase bundle = ObjCacheMgr::Get()->Find(mpUser->GetAddress().CreateChild(Symbol("round.bundle")));
    SaveGame* record = RecordOf(bundle);
    ASSERT_NE(record, nullptr);
    SaveGame::AgentInfo* placement = record->mAgentInfo.AddDefault();
    placement->mAgentName = Symbol("Hero");
    placement->mPosition = Vector3(2.0f, 0.0f, 3.0f);

    // The game goes on after the save: the set changes, the patch sets change.
    gold->SetKeyValue(Symbol("Gold"), 1);
    saved->Disable(true);
    ResourcePatchSet* later = PatchSet("later", kEnabledDynamic);
    SaveLoadManager::Load(bundle);
    EXPECT_TRUE(SaveLoadManager::Update());

    EXPECT_TRUE(saved->IsEnabled());
    EXPECT_FALSE(later->IsEnabled());
    const int32_t* value = gold->GetKeyValue<int32_t>(Symbol("Gold"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);
    EXPECT_EQ(gold->mModifiedFlags & PropertySet::eMod_Dirty, 0u);
    ASSERT_EQ(SaveLoadManager::GetPendingAgentInfo()->mSize, 1);
    EXPECT_EQ((*SaveLoadManager::GetPendingAgentInfo())[0].mAgentName, Symbol("Hero"));
    EXPECT_EQ(SaveLoadManager::GetLoadedSaveGame().GetHandleObjectInfo(),
              BundleOf(bundle)->FindResource(Symbol("default.save")).GetHandleObjectInfo());
    EXPECT_EQ(GetScriptManagerState().requestedScript, String("chapter3.lua"));
    EXPECT_TRUE(GetScriptManagerState().loaded);
    GetScriptManagerState().currentScriptName = String();
}
} // namespace

namespace
{
// Serving a request ends the legacy dialogs (instances and timed texts) while the dialog graphs are
// off; the graphs' own teardown leaves them alone.
TEST_F(SaveLoadManagerUpdateTest, ServingARequestEndsTheLegacyDialogsWhileTheGraphsAreOff)
{
    const Handle<DialogResource> resource = AddLegacyDialogToCache("save_update_legacy.dlg", {"Intro"});
    DialogManager& manager = DialogManager::Get();
    for (const bool graphsOn : {true, false})
    {
        SCOPED_TRACE(graphsOn);
        const int32_t id = manager.RunDialog(resource, String("Intro"), String());
        ASSERT_NE(id, -1);
        EnableDlgSystem(graphsOn);
        SaveLoadManager::NewGame(String("game.lua"), Names({}));
        EXPECT_TRUE(SaveLoadManager::Update());
        ResetDlgSystemVersion();
        EXPECT_EQ(manager.GetDialogInstance(id) != nullptr, graphsOn);
        manager.Clear();
    }
}
} // namespace
