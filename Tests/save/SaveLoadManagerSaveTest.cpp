// Saving into a bundle: which runtime property sets a save lists and how their entries are decided,
// the save nesting's notifications, and the enabled dynamic patch sets a save remembers.

#include "SaveGameSection.h"
#include "SaveLoadTestSupport.h"

#include "properties/EnginePropertyKeys.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include "lua.hpp"

using savetest::SaveLoadTest;

namespace
{
using Entry = ResourceBundle::ResourceInfo;

int32_t EntryState(const HandleBase& bundle, const char* name)
{
    const Entry* entry = static_cast<ResourceBundle*>(bundle.GetObject())->FindEntry(Symbol(name));
    return entry != nullptr ? entry->mState : -1;
}

class SaveLoadManagerSaveTest : public SaveLoadTest
{
};

TEST_F(SaveLoadManagerSaveTest, ASaveListsAndAddsOnlyRuntimeSetsWithSomethingToKeep)
{
    // Both visibility keys, equal, reached through a parent.
    Handle<PropertySet> parent = GetOrCreateCachedSet(Symbol("visibility parent"), 0);
    mSets.push_back(parent);
    parent->SetKeyValue(Symbol("Scene: Start Visibility"), true);
    parent->SetKeyValue(Symbol(PropertyKeys::RuntimeVisible), true);

    const struct
    {
        const char* name;
        void (*make)(PropertySet& set, const Handle<PropertySet>& parent);
        bool bListed;
    } cases[] = {
        {"keys.prop", [](PropertySet& set, const Handle<PropertySet>&) { set.SetKeyValue(Symbol("Gold"), 5); }, true},
        {"no keys.prop", [](PropertySet&, const Handle<PropertySet>&) {}, false},
        {"dont save.prop",
         [](PropertySet& set, const Handle<PropertySet>&) {
             set.SetKeyValue(Symbol("Gold"), 5);
             set.mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
         },
         false},
        // Keys of parents are not its own.
        {"only inherited.prop",
         [](PropertySet& set, const Handle<PropertySet>& p) { set.AddParent(p, false, false, false, false); }, false},
        {"visible as it starts.prop",
         [](PropertySet& set, const Handle<PropertySet>& p) {
             set.AddParent(p, false, false, false, false);
             set.SetKeyValue(Symbol(PropertyKeys::RuntimeVisible), true);
         },
         false},
        {"hidden unlike its start.prop",
         [](PropertySet& set, const Handle<PropertySet>& p) {
             set.AddParent(p, false, false, false, false);
             set.SetKeyValue(Symbol(PropertyKeys::RuntimeVisible), false);
         },
         true},
        // Whichever the one key is, equal visibilities through the parents leave nothing to keep.
        {"one other key.prop",
         [](PropertySet& set, const Handle<PropertySet>& p) {
             set.AddParent(p, false, false, false, false);
             set.SetKeyValue(Symbol("Gold"), 5);
         },
         false},
        {"two keys.prop",
         [](PropertySet& set, const Handle<PropertySet>& p) {
             set.AddParent(p, false, false, false, false);
             set.SetKeyValue(Symbol(PropertyKeys::RuntimeVisible), true);
             set.SetKeyValue(Symbol("Gold"), 5);
         },
         true},
    };
    for (const auto& c : cases)
        c.make(*RuntimeSet(c.name), parent);

    const HandleBase bundle = NewBundle("sets.bundle");
    ASSERT_TRUE(SaveLoadManager::Save(bundle));
    const SaveGame* record = RecordOf(bundle);
    ASSERT_NE(record, nullptr);
    for (const auto& c : cases)
    {
        EXPECT_EQ(record->mRuntimePropNames.count(Symbol(c.name)), c.bListed ? 1u : 0u) << c.name;
        EXPECT_EQ(EntryState(bundle, c.name), c.bListed ? Entry::eState_FromHandle : -1) << c.name;
    }
    EXPECT_EQ(record->mRuntimePropNames.count(Symbol("visibility parent")), 0u);
    // The save is the pending save bundle until it is written.
    EXPECT_EQ(SaveBundleState::Get().GetPendingBundleHandle().GetHandleObjectInfo(), bundle.GetHandleObjectInfo());
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), 0);
}

TEST_F(SaveLoadManagerSaveTest, UnchangedSetsKeepTheirEntriesAndAreCopiedIntoAnotherBundle)
{
    RuntimeSet("kept.prop", "Gold", 5);
    PropertySet* changed = RuntimeSet("changed.prop", "Gold", 1);
    ASSERT_TRUE(SaveLoadManager::SaveToAddress(mpUser->GetAddress().CreateChildString(String("first.bundle"))));
    HandleBase first = ObjCacheMgr::Get()->Find(mpUser->GetAddress().CreateChild(Symbol("first.bundle")));
    ASSERT_NE(BundleOf(first), nullptr);
    // Written: the entries are the bundle's stored bytes, and the bundle is now the current one.
    EXPECT_EQ(EntryState(first, "kept.prop"), Entry::eState_Stored);
    EXPECT_EQ(SaveBundleState::Get().GetCurrentBundleHandle().GetHandleObjectInfo(), first.GetHandleObjectInfo());
    const std::string keptBytes = EntryBytes(first, "kept.prop");
    ASSERT_FALSE(keptBytes.empty());

    ASSERT_TRUE(SaveLoadManager::Save(first));
    EXPECT_EQ(EntryState(first, "kept.prop"), Entry::eState_Stored);
    EXPECT_EQ(EntryState(first, "changed.prop"), Entry::eState_Stored);
    changed->SetKeyValue(Symbol("Gold"), 2);
    ASSERT_TRUE(SaveLoadManager::Save(first));
    EXPECT_EQ(EntryState(first, "kept.prop"), Entry::eState_Stored);
    EXPECT_EQ(EntryState(first, "changed.prop"), Entry::eState_FromHandle);

    const HandleBase second = NewBundle("second.bundle");
    ASSERT_TRUE(SaveLoadManager::Save(second));
    EXPECT_EQ(EntryState(second, "kept.prop"), Entry::eState_CarriedOver);
    ASSERT_TRUE(second.GetHandleObjectInfo()->Save());
    EXPECT_EQ(EntryBytes(second, "kept.prop"), keptBytes);
}

TEST_F(SaveLoadManagerSaveTest, NestedSavesNotifyOnceAndRunTheCallbackOnce)
{
    BootScripting(false, false);
    SaveLoadManager::SetSaveFinishedCallback(String("gSavesFinished = (gSavesFinished or 0) + 1"));
    const HandleBase bundle = NewBundle("nested.bundle");
    SaveLoadManager::BeginSave();
    SaveLoadManager::BeginSave();
    ASSERT_TRUE(SaveLoadManager::Save(bundle));
    SaveLoadManager::EndSave();
    EXPECT_EQ(mPlatform.mEnds, 0);
    SaveLoadManager::EndSave();

    EXPECT_EQ(mPlatform.mBegins, 1);
    EXPECT_EQ(mPlatform.mEnds, 1);
    EXPECT_EQ(RecordedOverlayRequests(), (std::vector<int32_t>{kRecordedShowWithoutFade, kRecordedHide}));
    EXPECT_EQ(RecordedOverlayKeys(), (std::vector<Symbol>{Symbol("Save Overlay"), Symbol("Save Overlay")}));
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    lua_getglobal(L, "gSavesFinished");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
    ShutdownScripting();
}

TEST_F(SaveLoadManagerSaveTest, AnUnmatchedEndLeavesTheNestingNegativeAndSilencesTheNextSave)
{
    SaveLoadManager::EndSave();
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), -1);
    ASSERT_TRUE(SaveLoadManager::Save(NewBundle("silent.bundle")));
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), -1);
    EXPECT_EQ(mPlatform.mBegins, 0);
    EXPECT_EQ(mPlatform.mEnds, 0);
}

TEST_F(SaveLoadManagerSaveTest, ASaveRemembersTheEnabledDynamicSetsAndTheScript)
{
    constexpr uint32_t kEnabled = ResourcePatchSet::eFlag_Enabled;
    PatchSet("dynamic on", kEnabled | ResourcePatchSet::eFlag_Dynamic);
    PatchSet("bootable on", kEnabled | ResourcePatchSet::eFlag_Bootable);
    PatchSet("dynamic off", ResourcePatchSet::eFlag_Dynamic);
    PatchSet("Writeback Cache", kEnabled | ResourcePatchSet::eFlag_Dynamic);
    GetScriptManagerState().currentScriptName = String("chapter2.lua");

    const HandleBase bundle = NewBundle("sets.bundle");
    ASSERT_TRUE(SaveLoadManager::Save(bundle));
    const SaveGame* record = RecordOf(bundle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mEnabledDynamicSets.size(), 1u);
    EXPECT_EQ(record->mEnabledDynamicSets.count(Symbol("dynamic on")), 1u);
    EXPECT_EQ(record->mLuaDoFile, String("chapter2.lua"));
    GetScriptManagerState().currentScriptName = String();
}

TEST_F(SaveLoadManagerSaveTest, ASaveToAnUnwritableAddressFailsAndEndsTheSave)
{
    EXPECT_FALSE(SaveLoadManager::SaveToAddress(ResourceAddressString(String("<Nowhere>/lost.bundle"))));
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), 0);
    EXPECT_EQ(mPlatform.mBegins, 1);
    EXPECT_EQ(mPlatform.mEnds, 1);
}
// Agents' runtime sets are runtime sets like any other: a save writes those with something to keep,
// except where the placement capture, which runs first, marks the agent as not saved.
TEST_F(SaveLoadManagerSaveTest, AgentRuntimeSetsAreSavedUnlessTheirAgentIsNot)
{
    scenetest::SceneHolder scenes;
    Scene* kept = scenes.Make("kept.scene");
    Scene* excluded = scenes.Make("excluded.scene");
    excluded->mSceneFlags.Set(0x1); // excluded from save games
    const struct
    {
        Scene* scene;
        const char* agent;
        bool bMoved;
        bool bTransient;
        bool bKey;
        bool bListed;
    } cases[] = {
        {kept, "Hero", true, false, true, true},       {kept, "Still", false, false, true, true},
        {kept, "Idle", true, false, false, false},     {kept, "Ghost", true, true, true, false},
        {excluded, "Guard", true, false, true, false},
    };
    std::vector<Agent*> agents;
    for (const auto& c : cases)
    {
        c.scene->InsertIntoOpenScenes();
        Agent* agent = scenetest::SceneHolder::AddAgent(c.scene, c.agent);
        ASSERT_NE(agent, nullptr) << c.agent;
        if (c.bMoved)
            agent->GetNode()->mLocalXform.mTrans = Vector3(1.0f, 0.0f, 0.0f);
        if (c.bTransient)
            agent->GetAgentProps()->SetKeyValue(PropertyKeys::SceneTransient, true);
        if (c.bKey)
            agent->GetRuntimeProps()->SetKeyValue(Symbol("Gold"), 5);
        // A moved agent starts from the opposite mark, so that only the capture can give the
        // expected one; an agent standing where its scene puts it keeps its mark (none here).
        if (c.bMoved && c.bListed)
            agent->GetRuntimeProps()->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
        else
            agent->GetRuntimeProps()->mPropertyFlags.Clear(PropertySet::ePropFlag_DontSaveInSaveGames);
        agents.push_back(agent);
    }

    const HandleBase bundle = NewBundle("agents.bundle");
    ASSERT_TRUE(SaveLoadManager::Save(bundle));
    const SaveGame* record = RecordOf(bundle);
    ASSERT_NE(record, nullptr);
    for (size_t i = 0; i < agents.size(); ++i)
    {
        const Symbol name = agents[i]->mhRuntimeProps.GetObjectName();
        EXPECT_EQ(record->mRuntimePropNames.count(name), cases[i].bListed ? 1u : 0u) << cases[i].agent;
        const Entry* entry = BundleOf(bundle)->FindEntry(name);
        EXPECT_EQ(entry != nullptr, cases[i].bListed) << cases[i].agent;
    }
    kept->RemoveFromOpenScenes();
    excluded->RemoveFromOpenScenes();
    ClearRuntimePropertySets(true);
}

// A save of a game whose two agents stand away from their scene's places: the bundle's stored
// "default.save" holds exactly the section built by hand from them.
TEST_F(SaveLoadManagerSaveTest, TheDefaultSaveOfATwoAgentGameEqualsAHandBuiltSection)
{
    scenetest::SceneHolder scenes;
    Scene* scene = scenes.Make("two.scene");
    scene->InsertIntoOpenScenes();
    Agent* hero = scenetest::SceneHolder::AddAgent(scene, "Hero");
    Agent* lamp = scenetest::SceneHolder::AddAgent(scene, "Lamp");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(lamp, nullptr);
    hero->GetNode()->mLocalXform.mTrans = Vector3(2.0f, 0.0f, 3.0f);
    hero->GetNode()->mLocalXform.mRot = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    lamp->GetNode()->mLocalXform.mTrans = Vector3(-1.5f, 0.25f, 4.0f);
    RuntimeSet("gold.prop", "Gold", 7);
    PatchSet("episode", ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Dynamic);
    GetScriptManagerState().currentScriptName = String("_boot.lua");
    const bool saved = SaveLoadManager::SaveToAddress(mpUser->GetAddress().CreateChildString(String("two.bundle")));
    GetScriptManagerState().currentScriptName = String();
    ASSERT_TRUE(saved);

    SaveGame expected;
    expected.mLuaDoFile = "_boot.lua";
    SaveGame::AgentInfo* first = expected.mAgentInfo.AddDefault();
    first->mAgentName = Symbol("Hero");
    first->mSceneName = Symbol("two.scene");
    first->mPosition = Vector3(2.0f, 0.0f, 3.0f);
    first->mQuaternion = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    SaveGame::AgentInfo* second = expected.mAgentInfo.AddDefault();
    second->mAgentName = Symbol("Lamp");
    second->mSceneName = Symbol("two.scene");
    second->mPosition = Vector3(-1.5f, 0.25f, 4.0f);
    expected.mRuntimePropNames.insert(Symbol("gold.prop"));
    expected.mEnabledDynamicSets.insert(Symbol("episode"));

    const HandleBase bundle = ObjCacheMgr::Get()->Find(mpUser->GetAddress().CreateChild(Symbol("two.bundle")));
    const std::string stored = EntryBytes(bundle, "default.save");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(DefaultSection(Bytes(stored.begin(), stored.end())), savetest::HandBuiltSection(expected));
    scene->RemoveFromOpenScenes();
}
} // namespace
