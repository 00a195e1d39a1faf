#pragma once

// Shared by the tests of the agent screen, picking and selection-box script functions: the
// selectable fixture with scripting booted, a cursor driven by the test, a Lua function that
// describes a call's results as text, and a stale agent script object.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../select/SelectableTestSupport.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/select/CursorPosition.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace agentscreentest
{
inline bool gHasCursor = false;
inline int32_t gCursorX = 0;
inline int32_t gCursorY = 0;

inline bool QueryAgentScreenTestCursor(int32_t& x, int32_t& y)
{
    if (!gHasCursor)
        return false;
    x = gCursorX;
    y = gCursorY;
    return true;
}

// "n v1 v2 ...": the count of results, then each as text; vectors as (x,y,z) with %.7g, tables
// as their length after '#' and their entries' names, agents as their names after '@'.
constexpr const char* kDescribeResults = R"lua(
function agentName(v)
    return (tostring(v):gsub('^"%w+: (.*)"$', '%1'):gsub('^"(.*)"$', '%1'))
end
function describeResults(...)
    local n = select('#', ...)
    local parts = { tostring(n) }
    for i = 1, n do
        local v = select(i, ...)
        local t = type(v)
        if t == 'userdata' and getmetatable(v) == getmetatable(Vector3Probe) then
            parts[#parts + 1] = string.format('(%.7g,%.7g,%.7g)', v.x, v.y, v.z)
        elseif t == 'table' and v.__ScriptObject ~= nil then
            parts[#parts + 1] = '@' .. agentName(v)
        elseif t == 'table' then
            local names = {}
            for j = 1, #v do names[j] = agentName(v[j]) end
            parts[#parts + 1] = '#' .. #v .. '[' .. table.concat(names, ',') .. ']'
        else
            parts[#parts + 1] = tostring(v)
        end
    end
    return table.concat(parts, ' ')
end
)lua";

class AgentScreenScriptFixture : public selectabletest::SelectableFixture
{
protected:
    void SetUp() override
    {
        SelectableFixture::SetUp();
        BootScripting(false, false);
        gHasCursor = false;
        SetCursorPositionQuery(&QueryAgentScreenTestCursor);
        lua_State* L = GetLuaState();
        PushVector3(L, Vector3());
        lua_setglobal(L, "Vector3Probe");
        scenetest::FirstScriptResult(kDescribeResults);
    }
    void TearDown() override
    {
        SetCursorPositionQuery(nullptr);
        ShutdownScripting();
        AfterScriptingShutdown();
        SelectableFixture::TearDown();
    }
    // What a test must let go of only once no script object can refer to it any more.
    virtual void AfterScriptingShutdown() {}

    // The description of the results of one call expression.
    static std::string Describe(const std::string& call)
    {
        return scenetest::FirstScriptResult(("return describeResults(" + call + ")").c_str());
    }
    // The agent's script object as a global.
    static void SetAgentGlobal(const char* name, Agent* agent)
    {
        lua_State* L = GetLuaState();
        PushAgentToLua(L, agent);
        lua_setglobal(L, name);
    }
    static std::string VectorText(const Vector3& v)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "(%.7g,%.7g,%.7g)", v.x, v.y, v.z);
        return text;
    }
    // The global names the script object of an agent that is gone.
    void SetStaleAgentGlobal(const char* global)
    {
        Agent* doomed = scenetest::SceneHolder::AddAgent(mScene, "Doomed", mModule);
        ASSERT_NE(doomed, nullptr);
        SetAgentGlobal(global, doomed);
        Ptr<Agent> gone(doomed);
        DestroyAgent(gone);
    }
    // Every call pattern with every argument pair ("%1" and "%2" replaced) describes as expected.
    struct NeutralCase
    {
        const char* call;
        const char* result;
    };
    static void ExpectNeutralResults(const std::vector<std::pair<std::string, std::string>>& arguments,
                                     const std::vector<NeutralCase>& cases)
    {
        for (const auto& argument : arguments)
            for (const NeutralCase& c : cases)
            {
                std::string call = c.call;
                for (const auto& [mark, value] : {std::pair{"%1", argument.first}, std::pair{"%2", argument.second}})
                    for (size_t at = call.find(mark); at != std::string::npos; at = call.find(mark, at + value.size()))
                        call.replace(at, 2, value);
                SCOPED_TRACE(call);
                EXPECT_EQ(Describe(call), c.result);
            }
    }
    // A Vector3 result read back by the script itself.
    static Vector3 ScriptVector(const std::string& call)
    {
        const std::string text = scenetest::FirstScriptResult(
            ("local v = " + call + " return string.format('%.9g %.9g %.9g', v.x, v.y, v.z)").c_str());
        Vector3 v;
        EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f", &v.x, &v.y, &v.z), 3) << call << " gave '" << text << "'";
        return v;
    }
};

inline ::testing::AssertionResult NearScreenVector(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace agentscreentest
