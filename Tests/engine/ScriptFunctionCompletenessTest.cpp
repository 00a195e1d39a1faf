// The completeness of the script interface over the whole engine: with every layer started, the
// categories a boot of scripting registers (the script layer's and those upper layers contribute)
// are the listed interface minus the names still pending, and a new state receives each of them.

#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/ScriptFunctionListSupport.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using ListedCategory = ListedScriptFunctionCategory;

std::vector<ListedCategory> ListedCategories()
{
    return ListedScriptFunctionCategories();
}

// The categories whose functions are not built yet. Each issue that builds a category removes it
// here (or lists the names of a partly built one below).
const std::set<int32_t> kPendingCategories = {
    2,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 17, 22, 24, 26, 28, 29, 30, 31, 33,
    36, 37, 38, 39, 41, 43, 44, 47, 48, 49, 50, 51, 53, 54, 56, 57, 58, 59, 60, 61, 62, 63,
    64,
};
const std::set<std::string> kPendingNames = {"CameraSetNavChore", "LangAdvanceCurrentLine", "PhonemeTableAddAnimation"};
// Partly built categories, by the few names built so far: every other name of such a category is
// pending. A category moves to kPendingNames once most of it is built.
const std::map<int32_t, std::set<std::string>> kPartlyBuilt = {
    {3,
     {"AgentAddOnDestroyCallback", "AgentIsValid", "AgentIsReferenced", "AgentGetScene", "AgentRestore", "AgentInsert",
      "AgentSetName", "AgentGetName", "AgentExistsInScene", "AgentExists", "AgentFindInScene", "AgentFind",
      "AgentPreLoad", "AgentDestroy", "AgentDuplicate", "AgentCreate", "AgentTurnTowards", "AgentGetAnglesTo",
      "AgentRotateToLocal", "AgentRotateToWorld", "AgentWorldToLocal", "AgentLocalToWorld", "AgentDistanceToAgent",
      "AgentFacePos", "AgentSetWorldPos", "AgentHasNode", "AgentGetWorldPos", "AgentSetWorldRotFromQuat",
      "AgentSetWorldRot", "AgentGetWorldRotQuat", "AgentGetWorldRot", "AgentGetRightVec", "AgentGetForwardVec",
      "AgentIncRot", "AgentIncYRot", "AgentSetRotFromQuat", "AgentSetRot", "AgentGetQuat", "AgentGetRot", "AgentSetPos",
      "AgentGetPos", "AgentIsParentProperty", "AgentImportAgentPropertyKeyValues", "AgentImportPropertyKeyValues",
      "AgentRemovePropertyKeyValues", "AgentSetSceneProperty", "AgentSetProperty", "AgentHasProperty",
      "AgentGetProperty", "AgentGetClassProperties", "AgentGetSceneProperties", "AgentGetRuntimeProperties",
      "AgentGetTransientProperties", "AgentGetProperties",
      "AgentGetAttachments", "AgentGetChildren", "AgentGetChild", "AgentHasChild", "AgentGetParentNode",
      "AgentGetParent", "AgentIsAncestor", "AgentDetach", "AgentAttachToNode", "AgentAttach",
      "AgentGetCorner", "AgentIsOnScreen", "AgentGetSelectionCenter", "AgentDistanceToScreenPos", "AgentGetPixelScale",
      "AgentSetSelectable", "AgentGetWorldPosFromCursorPos", "AgentSetWorldPosFromCursorPos",
      "AgentGetWorldPosFromScreenPos", "AgentSetWorldPosFromScreenPos", "AgentGetSelectionScreenPos",
      "AgentSetWorldPosFromLogicalScreenPos", "AgentGetLogicalScreenPos", "AgentGetScreenPos", "AgentContaining",
      "AgentCollide", "AgentSelectionIsOccluded", "IsAgentAtLogicalScreenPos", "AgentsAtLogicalScreenPos",
      "AgentAtLogicalScreenPos", "AgentAtScreenPos", "AgentIsUnderCursor", "AgentAtCursorPos"}},
    {46, {"SaveLoadGetRuntimeProperties", "SaveLoadClearRuntimeProperties"}},
    {23,
     {"SceneSetAsyncRemoveSpeed", "SceneSetAsyncAddSpeed", "ScenePreload", "SceneSetSkipRenderResroucesDuringPreload",
      "ScenePrepareToRender", "SceneRemoveAll", "SceneRemoveAsync", "SceneRemove", "SceneGetAgentPriority",
      "SceneSetAgentPriorities", "SceneCallOnAgentSetupCallbacks", "SceneAddWithOptions", "SceneAdd",
      "SceneOpen", "SceneRemoveOnCameraChangeCallback", "SceneAddOnCameraChangeCallback",
      "SceneGetSelectableAgentsInCamera", "SceneGetSelectableAgents", "SceneGetAgents", "SceneGetAgentNames",
      "SceneGetActiveSceneNames", "SceneGetBottomScene", "SceneIsActiveByName", "SceneIsActive", "SceneFind",
      "SceneGetSceneAgent", "SceneGetReferencedScene", "SceneGetSceneCamera", "SceneGetCamera", "SceneIsHidden",
      "SceneHide", "DbgSceneDumpLightInfo", "SceneGetAgentAttachAgent", "SceneRestoreAllAgents", "SceneSetRenderPriority",
      "SceneGetAgentScenePropNames", "SceneGetAgentSceneProps", "SceneDeleteAgent", "SceneSetAgentStartQuaternion",
      "SceneSetAgentStartPosition", "SceneAddAgent", "SceneAddReference", "SceneCaptureAgentInfo"}},
    {16,
     {"Hex64ToDec", "KorvathHashString", "SymbolToCRC", "CRCToSymbol", "Base64ToSymbol", "StringToSymbol",
      "SymbolToString", "PerfElapsedAndReset", "PerfElapsed", "PerfReset", "GetTotalTime", "GetAverageFrameTime",
      "GetFrameTime", "GetFrameNumber", "RandomFloat", "RandomInt", "RandomSeed", "Color",
      "EnableControllerTimeCheats", "DbgSetMinFrameTime", "DbgSetFixedTimeStep", "SetTimeScale", "GetTimeScale",
      "GetHeapSizeMB", "gic", "GameEngine_GetBuildVersionInfo", "GameEngine_AddBuildVersionInfo", "GameComm_Send",
      "ToolComm_Connect", "DbgTracePropChanges", "ZymFunc3", "ZymFunc2", "ZymFunc", "DoLoad",
      "RegisterSuspendCallback", "RegisterShutdownCallback", "IsScriptObject", "SendQueuedTaskNotifications",
      "TypeName", "SetDoPostUpdateScriptCall", "GetResetUserBit", "SetResetUserBit", "GetResetCode",
      "ResetSystemHardware", "ResetEngine", "GetNeedResetEngine", "ScriptEnumSetValues", "DoString", "EngineQuit",
      "Print", "LuaSTFU", "LoadScript", "ScriptManagerSetCurrentScriptName", "ScriptManagerGetCurrentScriptName",
      "ValidateQXObject", "ConsoleSetVerbosity", "GarbageCollect", "SetSourceSafeNoToAll", "ResetSourceSafe",
      "DbgSetFakeSlowIOFactors", "DbgSetAssertLevel", "LuaNotTrace", "LuaSetTrace"}},
};

bool IsPending(int32_t category, const std::string& name)
{
    if (kPendingCategories.count(category) != 0 || kPendingNames.count(name) != 0)
        return true;
    auto partly = kPartlyBuilt.find(category);
    return partly != kPartlyBuilt.end() && partly->second.count(name) == 0;
}

} // namespace

TEST(ScriptFunctionCompleteness, RegisteredIsListMinusPending)
{
    // Several units may contribute one category (each its own part of it): they are held together.
    std::map<int32_t, std::vector<const ScriptFunctionCategory*>> built;
    int32_t previous = 0;
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
    {
        EXPECT_GE(category->number, previous) << "categories register in increasing number";
        previous = category->number;
        built[category->number].push_back(category);
    }
    std::set<lua_CFunction> functions;
    for (const ListedCategory& listed : ListedCategories())
    {
        std::vector<std::string> expected;
        std::map<std::string, size_t> listPosition;
        for (const std::string& name : listed.names)
        {
            listPosition.emplace(name, listPosition.size());
            if (!IsPending(listed.number, name))
                expected.push_back(name);
        }
        auto it = built.find(listed.number);
        if (it == built.end())
        {
            EXPECT_TRUE(expected.empty()) << "category " << listed.number << " is not pending but not built";
            continue;
        }
        EXPECT_EQ(kPendingCategories.count(listed.number), 0u) << "category " << listed.number << " is built and pending";
        std::vector<std::string> registered;
        for (const ScriptFunctionCategory* part : it->second)
        {
            const ScriptFunctionCategory& category = *part;
            EXPECT_EQ(category.tableName == nullptr, listed.tableName == nullptr);
            size_t lastPosition = 0;
            for (int32_t i = 0; i < category.count; ++i)
            {
                const std::string name = category.entries[i].name;
                registered.push_back(name);
                EXPECT_NE(category.entries[i].function, nullptr);
                EXPECT_TRUE(functions.insert(category.entries[i].function).second)
                    << name << " shares its C function with another name";
                auto position = listPosition.find(name);
                if (position == listPosition.end())
                    continue; // reported below as a name the list does not expect
                EXPECT_TRUE(i == 0 || position->second > lastPosition)
                    << name << ": category " << listed.number << " entries are in list order";
                lastPosition = position->second;
            }
        }
        // Parts contributed one after the other hold the names in list order within each part.
        std::sort(registered.begin(), registered.end(), [&listPosition](const std::string& a, const std::string& b) {
            const auto pa = listPosition.find(a);
            const auto pb = listPosition.find(b);
            const size_t ia = pa == listPosition.end() ? SIZE_MAX : pa->second;
            const size_t ib = pb == listPosition.end() ? SIZE_MAX : pb->second;
            return ia != ib ? ia < ib : a < b;
        });
        EXPECT_EQ(registered, expected) << "category " << listed.number << " (names in list order)";
        built.erase(it);
    }
    EXPECT_TRUE(built.empty()) << "a built category is not in the list";
}

TEST(ScriptFunctionCompleteness, EveryRegisteredNameReachesANewState)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RegisterScriptFunctions(L);
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        for (int32_t i = 0; i < category->count; ++i)
        {
            if (category->tableName != nullptr)
            {
                lua_getglobal(L, category->tableName);
                lua_getfield(L, -1, category->entries[i].name);
            }
            else
            {
                lua_getglobal(L, category->entries[i].name);
            }
            EXPECT_EQ(lua_tocfunction(L, -1), category->entries[i].function) << category->entries[i].name;
            lua_settop(L, 0);
        }
    lua_close(L);
}
