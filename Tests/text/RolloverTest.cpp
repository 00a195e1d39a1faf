// The rollover module: agents inheriting "module_rollover.prop" get one Rollover that keeps the
// cursor property set their "Rollover Cursor Props" names locked, moving the lock as the key
// changes and letting it go with the agent; the module file's five keys and defaults.

#include <filesystem>
#include <string>
#include <vector>

#include "address/ResourceAddress.h"
#include "core/math/Color.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/D3DMesh.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/AgentModules.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"
#include "text/Rollover.h"

namespace
{
class RolloverTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        ModuleSet(ModuleId::Rollover)->SetKeyValue(Symbol("Rollover Cursor Props"), Handle<PropertySet>());
        // A scene of its own each run: agents' runtime property sets are cached by scene and agent
        // name, and a key an earlier run set on one would hide the module's value.
        static int32_t sRuns = 0;
        mScene = mScenes.Make(scenetest::PerTestSceneName(("rollover_" + std::to_string(++sRuns)).c_str()).c_str());
        mCursorA = CursorSet("a");
        mCursorB = CursorSet("b");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        for (const HandleBase& record : mRecords)
            ObjCacheMgr::Get()->UnloadHandle(record);
        ModulePropertySetsTest::TearDown();
    }

    Handle<PropertySet> CursorSet(const char* name)
    {
        const std::string full = scenetest::PerTestSceneName(name) + "_cursor.prop";
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(full.c_str())),
                                                          GetMetaClassDescription<PropertySet>()->New(),
                                                          GetMetaClassDescription<PropertySet>());
        mRecords.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }
    static int32_t Locks(const Handle<PropertySet>& set) { return set.GetHandleObjectInfo()->GetLockCount(); }

    Agent* AddAgent(const char* name, bool withModule)
    {
        const std::string className = std::string("rollover_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Rollover))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    static Rollover* RolloverOf(Agent* agent) { return agent->GetNode()->GetObjData<Rollover>(Symbol()); }
    static void SetCursorProps(Agent* agent, const Handle<PropertySet>& set)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol("Rollover Cursor Props"), set);
        props->CallPendingKeyCallbacks(true);
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    std::vector<HandleBase> mRecords;
    Handle<PropertySet> mCursorA;
    Handle<PropertySet> mCursorB;
};

TEST_F(RolloverTest, OnlyAgentsInheritingTheModuleGetARollover)
{
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(RolloverOf(plain), nullptr);
    Agent* hover = AddAgent("Hover", true);
    ASSERT_NE(hover, nullptr);
    Rollover* rollover = RolloverOf(hover);
    ASSERT_NE(rollover, nullptr);
    EXPECT_EQ(rollover->mpAgent.Get(), hover);
    EXPECT_TRUE(rollover->mhCursorProps.IsNull());
}

// The lock follows the key: the named set locked once, the previous one let go; emptied, none.
TEST_F(RolloverTest, TheCursorPropsLockMovesWithTheKeyAndGoesWhenEmptied)
{
    const int32_t a = Locks(mCursorA);
    const int32_t b = Locks(mCursorB);
    ModuleSet(ModuleId::Rollover)->SetKeyValue(Symbol("Rollover Cursor Props"), mCursorA);
    Agent* hover = AddAgent("Hover", true);
    ASSERT_NE(RolloverOf(hover), nullptr);
    EXPECT_EQ(Locks(mCursorA), a + 1) << "the inherited value is taken at set-up";

    SetCursorProps(hover, mCursorB);
    EXPECT_EQ(Locks(mCursorA), a);
    EXPECT_EQ(Locks(mCursorB), b + 1);

    SetCursorProps(hover, Handle<PropertySet>());
    EXPECT_EQ(Locks(mCursorA), a);
    EXPECT_EQ(Locks(mCursorB), b);
    EXPECT_TRUE(RolloverOf(hover)->mhCursorProps.IsNull());
}

// The cursors' look-up: an agent with a Rollover answers its current cursor set, others nothing.
TEST_F(RolloverTest, TheLookUpAnswersTheCursorSetOfAnAgentWithARollover)
{
    Agent* plain = AddAgent("Plain", false);
    Agent* hover = AddAgent("Hover", true);
    ASSERT_NE(hover, nullptr);
    Handle<PropertySet> found = mCursorB;
    EXPECT_FALSE(FindRolloverCursorProps(plain, found));
    EXPECT_FALSE(FindRolloverCursorProps(nullptr, found));
    EXPECT_EQ(found, mCursorB) << "nothing is written without a Rollover";
    EXPECT_EQ(FindRollover(hover), RolloverOf(hover));
    SetCursorProps(hover, mCursorA);
    ASSERT_TRUE(FindRolloverCursorProps(hover, found));
    EXPECT_EQ(found, mCursorA);
    SetCursorProps(hover, Handle<PropertySet>());
    ASSERT_TRUE(FindRolloverCursorProps(hover, found));
    EXPECT_TRUE(found.IsNull());
}

TEST_F(RolloverTest, DestroyingTheAgentUnlocksTheSetItNamedLast)
{
    const int32_t b = Locks(mCursorB);
    Agent* hover = AddAgent("Hover", true);
    SetCursorProps(hover, mCursorB);
    ASSERT_EQ(Locks(mCursorB), b + 1);
    mScene->DestroyAgent(hover);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Locks(mCursorB), b);
}

TEST_F(RolloverTest, TheModuleFileHoldsItsFiveKeysAtTheirDefaults)
{
    TempFolder temp("rollover_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<rollover module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterRolloverModule(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_rollover.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_rollover.prop"), read));
    const Handle<PropertySet>* cursor = read.GetKeyValue<Handle<PropertySet>>(Symbol("Rollover Cursor Props"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsEmpty());
    const Handle<D3DMesh>* mesh = read.GetKeyValue<Handle<D3DMesh>>(Symbol("Rollover Mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsEmpty());
    const String* text = read.GetKeyValue<String>(Symbol("Rollover Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->empty());
    for (const char* key : {"Rollover Text Color", "Rollover Text Background Color"})
    {
        SCOPED_TRACE(key);
        const Color* color = read.GetKeyValue<Color>(Symbol(key));
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(*color, Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
}
} // namespace
