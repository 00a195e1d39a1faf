// libFuzzer target of the environment light module's keys: one light agent of a scene, a tile agent
// and a plain holder agent; a byte program stores hostile values into the light's keys (floats with
// NaN and infinities, angles of 0, 180 and beyond, negative ranges, enumerations out of range, any
// group and level-of-detail bits, baked data with random counts, values of the wrong type), the tile
// agent's "Runtime: Visible", moves the light's node (NaN positions among them), re-parents it under
// the tile, the holder or nothing, asks for its shadow caches, and destroys and remakes the light's
// agent. After every step: the clamped fields are inside their ranges, the light sits in exactly the
// light manager's list of its type and mobility, the manager's local count matches its lists, a
// shadow cache is of the light's kind, and the light's tile is the nearest tile above its node once it
// has been re-parented. With ENV_LIGHT_KEYS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "render/LightInternalData.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightManager.h"
#include "support/ConsoleCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
constexpr size_t kEnvLightKeysMaxSteps = 256;

Handle<PropertySet> gEnvLightClass;
Handle<PropertySet> gEnvTileClass;
Handle<PropertySet> gEnvHolderClass;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

float ReadFloat(FuzzProgram& program)
{
    static const float kFloats[] = {0.0f,
                                    1.0f,
                                    -1.0f,
                                    0.5f,
                                    180.0f,
                                    200.0f,
                                    -5.0f,
                                    1e9f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    1e-30f};
    return kFloats[program.Byte() % (sizeof(kFloats) / sizeof(kFloats[0]))];
}

template <class Enum>
Enum ReadEnum(FuzzProgram& program)
{
    Enum value;
    value.mVal = static_cast<int32_t>(program.Byte()) - 8; // -8 to 247: beyond every enumeration
    return value;
}

// A value of the key's own type most of the time, of another type otherwise.
void StoreValue(PropertySet& props, const Symbol& key, FuzzProgram& program)
{
    switch (program.Byte() % 14)
    {
    case 0: props.SetKeyValue(key, ReadFloat(program)); break;
    case 1: props.SetKeyValue(key, (program.Byte() & 1) != 0); break;
    case 2: props.SetKeyValue(key, static_cast<int32_t>(program.Word())); break;
    case 3:
        props.SetKeyValue(key, Color(ReadFloat(program), ReadFloat(program), ReadFloat(program), ReadFloat(program)));
        break;
    case 4: props.SetKeyValue(key, Vector3(ReadFloat(program), ReadFloat(program), ReadFloat(program))); break;
    case 5: props.SetKeyValue(key, ReadEnum<EnumQXLightEnvType>(program)); break;
    case 6: props.SetKeyValue(key, ReadEnum<EnumQXLightEnvMobility>(program)); break;
    case 7: props.SetKeyValue(key, ReadEnum<EnumQXLightEnvShadowType>(program)); break;
    case 8: props.SetKeyValue(key, FlagsQXLightEnvGroupSet(program.Word())); break;
    case 9: props.SetKeyValue(key, QXLightEnvLOD(program.Word())); break;
    case 10: props.SetKeyValue(key, Symbol("gobo")); break;
    case 11:
    {
        QXLightEnvInternalData data;
        data.mStationaryLightIndex = static_cast<int32_t>(program.Word());
        for (QXLightEnvInternalData::QualityEntry& entry : data.mEntryForQuality)
        {
            entry.mShadowLayer = program.Word();
            entry.mStaticShadowMapIndex = program.Word();
        }
        props.SetKeyValue(key, data);
        break;
    }
    case 12: props.SetKeyValue(key, ReadEnum<EnumQXLightEnvShadowQuality>(program)); break;
    default: props.SetKeyValue(key, String("text")); break;
    }
}

Agent* MakeAgent(Scene& scene, const char* name, const Handle<PropertySet>& classSet)
{
    Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(name));
    if (info == nullptr)
        info = scene.AddAgentInfo(name, classSet);
    Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
    Require(agent != nullptr);
    // What an earlier run stored under the same agent name is forgotten.
    agent->GetRuntimeProps()->ClearKeys(true);
    SetupAllAgentModules(agent);
    return agent;
}

void Destroy(Scene& scene, Agent*& agent)
{
    if (agent == nullptr)
        return;
    scene.DestroyAgent(agent);
    scene.ProcessPendingAgentDeletes();
    agent = nullptr;
}

int32_t ExpectedList(const EnvLightData& data)
{
    if (data.mType == eLightEnvType_Point || data.mType == eLightEnvType_Spot)
        return data.mMobility >= 0 && data.mMobility <= 2 ? data.mMobility : -1;
    if (data.mType == eLightEnvType_DirectionalKey)
        return LightManager::kDirectionalKeyList;
    if (data.mType == eLightEnvType_Ambient || data.mType == eLightEnvType_DirectionalAmbient)
        return LightManager::kAmbientList;
    return -1;
}

void CheckLight(Scene& scene, Agent* agent, bool reparented)
{
    LightManager* manager = scene.GetLightManagerIfAny();
    Require(manager != nullptr);
    int32_t local = 0;
    for (int32_t list = 0; list < LightManager::kLocalLightListCount; ++list)
        local += manager->mLightLists[list].GetCount();
    Require(manager->mLocalLightCount == local);
    EnvironmentLight* light = agent != nullptr ? agent->GetNode()->GetObjData<EnvironmentLight>(Symbol()) : nullptr;
    if (light == nullptr)
        return;
    const EnvLightData& d = light->mData;
    Require(d.mDistanceFalloff >= 0.00001f && d.mDistanceFalloff <= 10.0f);
    Require(d.mSpotAngleInner >= 0.1f * 0.017453292f && d.mSpotAngleInner <= 179.0f * 0.017453292f);
    Require(d.mSpotAngleOuter >= 0.1f * 0.017453292f && d.mSpotAngleOuter <= 179.0f * 0.017453292f);
    Require(d.mShadowSoftness >= 0.0f && d.mShadowSoftness <= 100.0f);
    int32_t found = -1;
    int32_t times = 0;
    for (int32_t list = 0; list < LightManager::kEnvironmentLightListCount; ++list)
        for (EnvironmentLight* l = manager->mLightLists[list].GetHead(); l != nullptr;
             l = LinkedList<EnvironmentLight, 0>::Next(l))
            if (l == light)
            {
                found = list;
                ++times;
            }
    Require(found == ExpectedList(d) && times == (found >= 0 ? 1 : 0));
    if (light->mpShadowCache != nullptr)
    {
        const bool local = d.mType == eLightEnvType_Point || d.mType == eLightEnvType_Spot;
        Require(d.mShadowType != eLightEnvShadowType_None);
        Require(light->mpShadowCache->GetKind() ==
                (local ? EnvLightShadowCacheBase::eKind_Local : EnvLightShadowCacheBase::eKind_Cascade));
    }
    if (reparented)
        Require(light->mpTile == FindEnvironmentTile(agent->GetNode()->mpParent));
}

void RunEnvLightKeys(FuzzProgram& program)
{
    size_t count = 0;
    const EnvironmentLightKeyRow* rows = GetEnvironmentLightKeyRows(count);
    Scene scene;
    scene.SetName("env_light_keys.scene");
    Agent* tile = MakeAgent(scene, "EnvLightKeysTile", gEnvTileClass);
    Agent* holder = MakeAgent(scene, "EnvLightKeysHolder", gEnvHolderClass);
    Agent* light = MakeAgent(scene, "EnvLightKeysLight", gEnvLightClass);
    // Set-up finds the tile as a re-parent does; only a move of a node above breaks the match.
    bool reparented = true;
    for (size_t step = 0; step < kEnvLightKeysMaxSteps && program.More(); ++step)
    {
        if (light == nullptr)
        {
            light = MakeAgent(scene, "EnvLightKeysLight", gEnvLightClass);
            reparented = true;
        }
        PropertySet& props = *light->GetAgentProps();
        EnvironmentLight* module = light->GetNode()->GetObjData<EnvironmentLight>(Symbol());
        switch (program.Byte() % 9)
        {
        case 0:
        case 1:
        case 2: StoreValue(props, *rows[program.Byte() % count].mpKey, program); break;
        case 3: tile->GetAgentProps()->SetKeyValue(Symbol("Runtime: Visible"), (program.Byte() & 1) != 0); break;
        case 4:
            light->GetNode()->SetWorldPosition(Vector3(ReadFloat(program), ReadFloat(program), ReadFloat(program)),
                                               true);
            break;
        case 5:
        {
            // Only a real change of parent tells the node's listeners.
            Node* before = light->GetNode()->mpParent;
            const uint8_t where = program.Byte() % 3;
            if (where == 0)
                light->GetNode()->SetParent(tile->GetNode(), false, true);
            else if (where == 1)
                light->GetNode()->SetParent(holder->GetNode(), false, true);
            else
                light->GetNode()->Detach(false, true);
            reparented = reparented || light->GetNode()->mpParent != before;
            break;
        }
        case 6:
            if (module != nullptr)
            {
                if ((program.Byte() & 1) != 0)
                    module->GetLocalShadowCache();
                else
                    module->GetCascadeShadowCache();
            }
            break;
        case 7:
            // The holder under the tile: a light under the holder is not told, so its tile is
            // checked again only once it is next re-parented itself.
            holder->GetNode()->SetParent(tile->GetNode(), false, true);
            reparented = false;
            break;
        default: Destroy(scene, light); break;
        }
        if (light != nullptr)
            props.CallPendingKeyCallbacks(true);
        tile->GetAgentProps()->CallPendingKeyCallbacks(true);
        CheckLight(scene, light, reparented);
    }
    Destroy(scene, light);
    Destroy(scene, holder);
    Destroy(scene, tile);
}

void WriteEnvLightKeysSeeds(const char* folder)
{
    // Key indices: 1 type, 2 mobility, 3 colour, 10 radius, 14 falloff, 16 outer angle, 17 shadow
    // type, 23 groups; op 5 re-parents, 6 asks for a cache, 8 destroys.
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 1, 5, 9, 0, 2, 6, 10, 6, 1, 0, 17, 7, 9, 6, 1},
        {0, 14, 0, 8, 0, 16, 0, 5, 5, 0, 3, 0, 4, 8, 8, 8, 5, 2},
        {0, 3, 3, 8, 8, 8, 8, 0, 23, 8, 0, 0, 0, 0, 7, 5, 1, 8},
        {0, 0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 10, 13, 6, 0},
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

Handle<PropertySet> MakeClass(const char* name, std::initializer_list<ModuleId> modules)
{
    Handle<PropertySet> handle = Handle<PropertySet>::HandleFromName(Symbol(name));
    handle.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    for (ModuleId id : modules)
        RequireFuzzSetUp(handle.GetObject()->AddParent(GetModulePropertyHandle(id), false, true, false, false),
                         "module parent");
    return handle;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    for (ModuleId id : {ModuleId::EnvLight, ModuleId::EnvTile})
    {
        HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
        RequireFuzzSetUp(record != nullptr, "module record");
        record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    }
    WriteEnvironmentLightModuleDefaults(
        *static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::EnvLight).GetObject()));
    gEnvLightClass = MakeClass("env_light_keys_light.prop", {ModuleId::EnvLight});
    gEnvTileClass = MakeClass("env_light_keys_tile.prop", {ModuleId::EnvTile});
    gEnvHolderClass = MakeClass("env_light_keys_holder.prop", {});
    if (const char* folder = std::getenv("ENV_LIGHT_KEYS_FUZZ_SEEDS"))
        WriteEnvLightKeysSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    FuzzProgram program{data, size};
    RunEnvLightKeys(program);
    return 0;
}
