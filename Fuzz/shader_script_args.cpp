// libFuzzer target of the arguments of the shader and light-group functions (category 24) and of the
// mesh layer's agent and movie functions (category 3). The bytes are cut at zero bytes into texts;
// each function is called with agents named by those texts, "Hero" (an agent with a mesh render
// object holding a mesh instance) or "Nobody" and nil, and with every other argument as the next
// text, the same text repeated to 1,024 bytes and more, a number read from the input, a boolean, a
// table or nil. No function may raise a script error, none may crash, and Hero's mesh keeps its one
// instance. With SHADER_SCRIPT_ARGS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "lua.hpp"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
const char* const kFuzzedFunctions[] = {
    "LightAddGroup",
    "LightRemoveGroup",
    "ShaderSetLightGroup",
    "ShaderSetMoveU",
    "ShaderSetMoveV",
    "ShaderSetScaleU",
    "ShaderSetScaleV",
    "ShaderSetRotate",
    "ShaderHideTexture",
    "ShaderSwapTexture",
    "ShaderOverrideTexture",
    "ShaderOverrideLightMapTextures",
    "ShaderOverrideLightMapTexturesInScene",
    "ShaderOverrideLightMapTexture",
    "ShaderSetAlphaBuffer",
    "ShaderGetAverageAlphaBuffer",
    "ShaderAdjustAlphaBuffer",
    "ShaderSetRenderScale",
    "ShaderSetToonOutlineColor",
    "ShaderOverrideAllToonOutlineColors",
    "ShaderRestoreAllToonOutlineColorsFromTable",
    "ShaderOverrideAllTextures",
    "ShaderRestoreAllTextures",
    "ShaderRestoreAllTexturesFromTable",
    "DbgListShaders",
    "AgentHide",
    "AgentIsHidden",
    "AgentGetCamera",
    "AgentResetSkeletonHomogenousInfo",
    "AgentSetLightingForAllTextures",
    "AgentHasAlphaBlendedTexture",
    "AgentGetControllers",
    "AgentGetPriorityOfHighestPriorityContoller",
    "MovieGetStatus",
    "MovieGetTime",
    "MovieSetTime",
    "MovieGetDuration",
    "AgentEnableMover",
};

std::unique_ptr<Scene> gScene;
RenderObject_Mesh* gMesh = nullptr;
// Hero's sets and the keys they held before the first input.
struct HeldKeys
{
    PropertySet* mpSet = nullptr;
    std::vector<Symbol> mKeys;
};
std::vector<HeldKeys> gHeldKeys;

// Takes out of Hero's sets every key an input wrote, so that inputs do not pile keys up.
void DropWrittenKeys()
{
    for (HeldKeys& held : gHeldKeys)
    {
        std::vector<Symbol> keys;
        held.mpSet->GetKeys(keys, false);
        for (const Symbol& key : keys)
            if (std::find(held.mKeys.begin(), held.mKeys.end(), key) == held.mKeys.end())
                held.mpSet->RemoveKey(key);
    }
}

// Calls the global with the arguments pushed by `push`; a raised error is a failure.
template <class Push>
void CallFuzzedFunction(lua_State* L, const char* function, Push&& push)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, function);
    const int count = push(L);
    if (lua_pcall(L, count, LUA_MULTRET, 0) != LUA_OK)
        std::abort();
    lua_settop(L, top);
}

// One argument of kind 0..5: the text, the text repeated past 1,024 bytes, the number, a boolean,
// an empty table, nil.
void PushArgument(lua_State* L, int kind, const std::string& text, double number)
{
    switch (kind)
    {
    case 0: lua_pushlstring(L, text.data(), text.size()); break;
    case 1:
    {
        std::string longName = text.empty() ? std::string("w") : text;
        while (longName.size() < 1024)
            longName += longName;
        longName.resize(1024 + (text.size() % 3));
        lua_pushlstring(L, longName.data(), longName.size());
        break;
    }
    case 2: lua_pushnumber(L, static_cast<lua_Number>(number)); break;
    case 3: lua_pushboolean(L, text.size() & 1); break;
    case 4: lua_newtable(L); break;
    default: lua_pushnil(L); break;
    }
}

void WriteShaderScriptArgSeeds(const char* folder)
{
    const std::vector<std::string> seeds = {std::string("Hero") + '\0' + "Wall.d3dtx" + '\0' + "0.5",
                                            std::string("Hero") + '\0' + "x.d3dtxz" + '\0' + "Key",
                                            std::string("Nobody") + '\0' + "glow" + '\0' + "true",
                                            std::string("") + '\0' + std::string(1030, 'n')};
    int n = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, n++, ".bin", std::vector<uint8_t>(seed.begin(), seed.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMesh);
    BootScripting(false, false);
    RequireFuzzSetUp(GetLuaState() != nullptr, "the script state");
    gScene = std::make_unique<Scene>();
    gScene->SetName("shader_script_args.scene");
    Scene::AgentInfo* info = gScene->AddAgentInfo("Hero", Handle<PropertySet>());
    Agent* hero = info != nullptr ? gScene->CreateAgentFromInfo(info, false) : nullptr;
    RequireFuzzSetUp(hero != nullptr, "the agent");
    for (PropertySet* set : {hero->GetRuntimeProps(), &info->mAgentSceneProps})
    {
        RequireFuzzSetUp(set != nullptr, "the agent's sets");
        HeldKeys held;
        held.mpSet = set;
        set->GetKeys(held.mKeys, false);
        gHeldKeys.push_back(held);
    }
    // The object comes from its own pool (null when exhausted), as the mesh module makes it.
    gMesh = new RenderObject_Mesh(gScene.get());
    RequireFuzzSetUp(gMesh != nullptr && hero->GetNode()->AddObjData(Symbol(), gMesh), "the mesh render object");
    MeshInstance instance;
    instance.mhD3DMesh = Handle<D3DMesh>(ResourceAddress(Symbol("hero_body.d3dmesh")));
    gMesh->mMeshInstanceList.Push(instance);
    if (const char* folder = std::getenv("SHADER_SCRIPT_ARGS_FUZZ_SEEDS"))
        WriteShaderScriptArgSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = GetLuaState();
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size && texts.size() < 6; ++i)
    {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i]));
    }
    double number = 0.0;
    if (size >= sizeof(double))
        std::memcpy(&number, data + size - sizeof(double), sizeof(double));
    const uint8_t kinds = size > 0 ? data[0] : 0;
    const std::string agents[] = {"Hero", "Nobody", texts[0]};
    for (const char* function : kFuzzedFunctions)
    {
        for (size_t a = 0; a < 4; ++a)
        {
            for (size_t t = 0; t < texts.size(); ++t)
            {
                const std::string& first = texts[t];
                const std::string& second = texts[(t + 1) % texts.size()];
                CallFuzzedFunction(L, function, [&](lua_State* S) {
                    if (a < 3)
                        lua_pushlstring(S, agents[a].data(), agents[a].size());
                    else
                        lua_pushnil(S);
                    PushArgument(S, (kinds + static_cast<int>(t)) % 6, first, number);
                    PushArgument(S, (kinds / 6 + static_cast<int>(t)) % 6, second, number);
                    PushArgument(S, (kinds / 36 + static_cast<int>(t)) % 6, first, number);
                    return 4;
                });
            }
        }
    }
    if (gMesh->GetMeshInstanceCount() != 1)
        std::abort();
    // Hero shown again, every override dropped: each input starts from the same object.
    CallFuzzedFunction(L, "AgentHide", [](lua_State* S) {
        lua_pushstring(S, "Hero");
        return 1;
    });
    gMesh->RestoreAllTextures();
    DropWrittenKeys();
    return 0;
}
