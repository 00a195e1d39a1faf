#pragma once

// Shared by the tests of the agent script functions: a booted script state, an open scene in the
// object cache (so scripts can name it and it is the bottom scene) with a class set for its agents,
// and a script function that describes every result of a call in one line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../SceneTestSupport.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"

namespace agentscripttest
{
// Describe(...) in the booted state: the number of results, then each result: vectors as
// "(x y z)", quaternion tables as "q(x y z w)", script objects as "object", other values by
// tostring.
inline constexpr const char* kDescribeFunction =
    "function Describe(...)"
    " local r = table.pack(...) local parts = {tostring(r.n)}"
    " for i = 1, r.n do local v = r[i]"
    "  if type(v) == 'userdata' then v = string.format('(%g %g %g)', v.x, v.y, v.z)"
    "  elseif type(v) == 'table' and rawget(v, '__ScriptObject') ~= nil then v = 'object'"
    "  elseif type(v) == 'table' and v.w ~= nil then v = string.format('q(%g %g %g %g)', v.x, v.y, v.z, v.w) end"
    "  parts[#parts + 1] = tostring(v) end"
    " return table.concat(parts, ' ') end";

class AgentScriptTest : public ::testing::Test
{
protected:
    static constexpr const char* kClassName = "agent_script_test_class.prop";

    void SetUp() override
    {
        BootScripting(false, false);
        mClass = scenetest::MakeClassSet(kClassName);
        // A scene name of its own each test: the runtime sets of a name outlive their agents.
        static int sRun = 0;
        mSceneName = "agent_script_test" + std::to_string(++sRun) + ".scene";
        auto* scene = new Scene();
        scene->SetName(mSceneName.c_str());
        const ResourceAddress address(Symbol(mSceneName.c_str()), ResourceAddress::eScheme_Locator);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, scene, GetMetaClassDescription<Scene>());
        scene->mpHandleObjectInfo = added.GetHandleObjectInfo();
        scene->InsertIntoOpenScenes();
        mScene = scene;
        Run(kDescribeFunction);
    }

    void TearDown() override
    {
        ObjCacheMgr::Get()->DropObjectByAddress(
            ResourceAddress(Symbol(mSceneName.c_str()), ResourceAddress::eScheme_Locator));
        ShutdownScripting();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }

    // An agent of the scene with the test's class set.
    Agent* AddAgent(const char* name)
    {
        return mScene->CreateAgent(name, mClass, Vector3(), Quaternion(), false, false);
    }

    // The first result of a chunk, "" when it has none.
    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }
    // The description of every result of an expression.
    static std::string Describe(const std::string& call) { return Run("return Describe(" + call + ")"); }

    std::string mSceneName;
    Scene* mScene = nullptr;
    Handle<PropertySet> mClass;
};

// Components of a described vector or quaternion ("(x y z)" or "q(x y z w)"), 0 when unreadable.
inline Vector3 DescribedVector(const std::string& text)
{
    Vector3 v;
    if (std::sscanf(text.c_str(), "1 (%f %f %f)", &v.x, &v.y, &v.z) != 3)
        ADD_FAILURE() << "no vector in '" << text << "'";
    return v;
}

inline Quaternion DescribedQuaternion(const std::string& text)
{
    Quaternion q;
    if (std::sscanf(text.c_str(), "1 q(%f %f %f %f)", &q.x, &q.y, &q.z, &q.w) != 4)
        ADD_FAILURE() << "no quaternion in '" << text << "'";
    return q;
}

inline ::testing::AssertionResult VectorNear(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace agentscripttest
