// The walk-box script functions that need only walk boxes: switching triangles off and on, testing
// positions, switching off the area around an agent (its selection box, grown or not), moving a vertex (the next test
// sees the moved triangle), and doing nothing for walk boxes that cannot be had or indexes outside the arrays.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "address/ResourceAddress.h"
#include "core/geometry/BoundingBox.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/select/Selectable.h"
#include "script/host/ScriptManager.h"

namespace
{
Handle<PropertySet> WalkBoxScriptTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("walkbox_script_test_prefs.prop"));
}

// Two unit quads side by side along x, as a read makes them: triangles 0, 1 over x 0..1 and 2, 3
// over x 1..2.
WalkBoxes* MakeWalkBoxStrip()
{
    auto* boxes = new WalkBoxes();
    for (int z = 0; z <= 1; ++z)
        for (int x = 0; x <= 2; ++x)
            boxes->mVerts.AddDefault()->mPos = Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    for (int q = 0; q < 2; ++q)
    {
        WalkBoxes::Quad* quad = boxes->mQuads.AddDefault();
        quad->mVerts[0] = q;
        quad->mVerts[1] = q + 1;
        quad->mVerts[2] = q + 3;
        quad->mVerts[3] = q + 4;
    }
    boxes->ConvertQuads();
    return boxes;
}
} // namespace

class WalkBoxScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlobalPrefsGetter(&WalkBoxScriptTestPrefs);
        BootScripting(false, false);
        static int sRun = 0;
        mName = "wbsf_test" + std::to_string(++sRun);
        const ResourceAddress address(Symbol((mName + ".wbox").c_str()), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, MakeWalkBoxStrip(), GetMetaClassDescription<WalkBoxes>());
        mhBoxes = Handle<WalkBoxes>(address);
        ASSERT_NE(mhBoxes.GetObject(), nullptr);
        Run("wb = '" + mName + "'");
    }
    void TearDown() override
    {
        mhBoxes = Handle<WalkBoxes>();
        ShutdownScripting();
        SetGlobalPrefsGetter(nullptr);
    }

    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    bool Disabled(int32_t tri) { return mhBoxes->mTris[tri].mFlags.Test(WalkBoxes::eTriFlag_Disabled); }

    std::string mName;
    Handle<WalkBoxes> mhBoxes;
};

TEST_F(WalkBoxScriptFunctionsTest, TrianglesSwitchOffAndOnByIndex)
{
    struct Case
    {
        const char* call;
        int32_t tri;
        bool disabled;
    };
    const Case cases[] = {
        {"WalkBoxesDisableTri(wb, 3)", 3, true},
        {"WalkBoxesDisableTri(wb, 3, false)", 3, false},
        {"WalkBoxesDisableTri(wb, 2.9)", 2, true},
        {"WalkBoxesDisableTri(wb, 2, nil)", 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_EQ(Disabled(c.tri), c.disabled);
    }
    // Indexes outside the triangles, and walk boxes that cannot be had, change nothing.
    Run("WalkBoxesDisableTri(wb, 4) WalkBoxesDisableTri(wb, -1) WalkBoxesDisableTri('missing', 0)");
    for (int32_t t = 0; t < mhBoxes->mTris.GetSize(); ++t)
        EXPECT_FALSE(Disabled(t)) << t;
}

TEST_F(WalkBoxScriptFunctionsTest, APositionOverASwitchedOffTriangleIsInvalidUntilAllAreEnabled)
{
    const std::string over = "'0.25,0,0.25'";
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, " + over + "))"), "true");
    // Above the walk boxes counts as on them; beyond their edge does not.
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, '1.5,3,0.5'))"), "true");
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, '2.5,0,0.5'))"), "false");
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition('missing', " + over + "))"), "false");

    const int32_t tri = mhBoxes->FindTriangle(Vector3(0.25f, 0.0f, 0.25f));
    ASSERT_GE(tri, 0);
    Run("WalkBoxesDisableTri(wb, " + std::to_string(tri) + ")");
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, " + over + "))"), "false");
    Run("WalkBoxesEnableAll(wb)");
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, " + over + "))"), "true");
}

TEST_F(WalkBoxScriptFunctionsTest, AMovedVertexShowsInTheNextSearch)
{
    // Vertex 2 is (2, 0, 0); moved out to (4, 0, 0) the strip covers (2.5, 0, 0.25).
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, '2.5,0,0.25'))"), "false");
    Run("WalkBoxesSetVertexPos(wb, 2, '4,0,0')");
    EXPECT_EQ(mhBoxes->mVerts[2].mPos, Vector3(4, 0, 0));
    EXPECT_EQ(Run("return tostring(WalkBoxesValidatePosition(wb, '2.5,0,0.25'))"), "true");
    // The derived data followed: the edge from vertex 1 to 2 now points along x over 3 units.
    const WalkBoxes::Tri& moved = mhBoxes->mTris[2];
    EXPECT_EQ(mhBoxes->mNormals[moved.mEdgeInfo[0].mEdgeDir], Vector3(1, 0, 0));
    EXPECT_FALSE(mhBoxes->mbEdgeDataStale);

    // An index equal to the vertex count changes nothing.
    Run("WalkBoxesSetVertexPos(wb, 6, '9,9,9') WalkBoxesSetVertexPos(wb, -1, '9,9,9')");
    for (int32_t v = 0; v < mhBoxes->mVerts.GetSize(); ++v)
        EXPECT_NE(mhBoxes->mVerts[v].mPos, Vector3(9, 9, 9)) << v;
    EXPECT_FALSE(mhBoxes->mbEdgeDataStale);
}

TEST_F(WalkBoxScriptFunctionsTest, TheAreaAroundAnAgentSwitchesOffGrownAndOnAsItIs)
{
    // An agent at (0.2, 0, 0.2) whose selection box reaches 0.1 around it meets triangle 0 alone.
    auto scene = std::make_unique<Scene>();
    scene->SetName("wbsf_area.scene");
    Agent* agent = scene->CreateAgentFromInfo(scene->AddAgentInfo("WbsfHero", Handle<PropertySet>()), false);
    ASSERT_NE(agent, nullptr);
    agent->GetNode()->SetWorldPosition(Vector3(0.2f, 0.0f, 0.2f));
    auto* selectable = new Selectable();
    selectable->AttachToAgent(agent);
    selectable->mBoundingBox = BoundingBox(Vector3(-0.1f, -0.1f, -0.1f), Vector3(0.1f, 0.1f, 0.1f));
    agent->GetNode()->AddObjData(Symbol(), selectable);

    struct Case
    {
        const char* call;
        bool disabled[4];
    };
    const Case cases[] = {
        {"WalkBoxesDisableAreaAroundAgent(wb, 'WbsfHero')", {true, false, false, false}},
        {"WalkBoxesEnableAll(wb) WalkBoxesDisableAreaAroundAgent(wb, 'WbsfHero', 0.5)", {true, true, false, false}},
        // Grown along x only: reaches into the second quad's first triangle.
        {"WalkBoxesEnableAll(wb) WalkBoxesDisableAreaAroundAgent(wb, 'WbsfHero', '1,0,0')", {true, true, true, false}},
        // Switching on takes the box as it is: only triangle 0 comes back.
        {"WalkBoxesEnableAreaAroundAgent(wb, 'WbsfHero')", {false, true, true, false}},
        // No such agent: nothing changes.
        {"WalkBoxesDisableAreaAroundAgent(wb, 'Nobody', 5)", {false, true, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        for (int32_t t = 0; t < 4; ++t)
            EXPECT_EQ(Disabled(t), c.disabled[t]) << t;
    }
}

TEST_F(WalkBoxScriptFunctionsTest, PositionsSnapOntoTheWalkBoxesGiven)
{
    ASSERT_EQ(Scene::GetBottomScene(), nullptr);
    struct Case
    {
        const char* call;
        Vector3 expected;
    };
    const Case cases[] = {
        {"WalkBoxesPosOnWalkBoxes('3,0,0.5', 0, wb)", Vector3(2, 0, 0.5f)},
        // Kept the radius in from the outer edge.
        {"WalkBoxesPosOnWalkBoxes('3,0,0.5', 0.25, wb)", Vector3(1.75f, 0, 0.5f)},
        {"WalkBoxesPosOnWalkBoxes('1,5,0.5', 0, wb, 6)", Vector3(1, 0, 0.5f)},
        // Too far above for the height given, no walk boxes, or none in a bottom scene: zero.
        {"WalkBoxesPosOnWalkBoxes('1,5,0.5', 0, wb, 2)", Vector3()},
        {"WalkBoxesPosOnWalkBoxes('1,5,0.5')", Vector3()},
        {"WalkBoxesPosOnWalkBoxes('1,5,0.5', 0)", Vector3()},
        {"WalkBoxesPosOnWalkBoxes('1,5,0.5', 0, 'missing')", Vector3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        const std::string text =
            Run(std::string("local v = ") + c.call + " return string.format('%.6g %.6g %.6g', v.x, v.y, v.z)");
        Vector3 v(9, 9, 9);
        ASSERT_EQ(std::sscanf(text.c_str(), "%f %f %f", &v.x, &v.y, &v.z), 3) << text;
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

TEST_F(WalkBoxScriptFunctionsTest, AClickWithoutASceneCameraGivesNil)
{
    // Walk boxes given but no scene to look through, none at all, or a scene that is no scene.
    for (const char* call :
         {"WalkBoxesGetClickPos(wb)", "WalkBoxesGetClickPos()", "WalkBoxesGetClickPos(wb, 'nowhere')"})
        EXPECT_EQ(Run(std::string("return tostring(") + call + ")"), "nil") << call;
}
