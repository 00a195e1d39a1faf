// libFuzzer target of the mesh render object's keys: one mesh agent of a scene and a tile agent; a
// byte program stores hostile values of any type into the mesh module's 57 keys (floats with NaN
// and infinities, enumerations and depth functions out of range, any group bits, texture-override
// maps, mesh handles and lists, lightmap data with random entries), the agent's "Runtime:
// Visible", moves and re-parents the agent's node, marks the object prepared or not, and destroys
// and remakes the agent; then a frame's operations run on the object (prepare, the queries of the
// shadow and line passes, the animated texture write). After every step: the derived fields agree
// with the stored ones (scale, constant alpha, the light-environment mask, the "scaled up" flag),
// constant alpha is -1 or at least 0, and the dirty word and the change counts moved only when a
// field really changed. With MESH_KEYS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "FuzzSupport.h"
#include "containers/Map.h"
#include "mesh/MeshModule.h"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/ModulePropertyFiles.h"
#include "render/MeshSceneLightmapData.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/render/RenderFrameBuild.h"
#include "support/ConsoleCapture.h"

namespace
{
constexpr size_t kMeshKeysMaxSteps = 256;

Handle<PropertySet> gMeshClass;
Handle<PropertySet> gTileClass;

// Names the broken check's line before stopping.
void RequireAt(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "mesh_keys: check at line %d failed\n", line);
    std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

float ReadFloat(FuzzProgram& program)
{
    static const float kFloats[] = {0.0f,
                                    1.0f,
                                    -1.0f,
                                    0.5f,
                                    -0.5f,
                                    2.0f,
                                    1000.0f,
                                    1e-5f,
                                    1e30f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    -0.0f};
    return kFloats[program.Byte() % (sizeof(kFloats) / sizeof(kFloats[0]))];
}

template <class Enum>
Enum ReadEnum(FuzzProgram& program)
{
    Enum value;
    value.mVal = static_cast<int32_t>(program.Byte()) - 8;
    return value;
}

Handle<D3DMesh> ReadMesh(FuzzProgram& program)
{
    static const char* const kNames[] = {"box.d3dmesh", "arm.d3dmesh", "", "wall.d3dmesh"};
    return Handle<D3DMesh>::HandleFromName(Symbol(kNames[program.Byte() % 4]));
}

// A value of the key's own type often, of any other key type otherwise.
void StoreValue(PropertySet& props, const Symbol& key, FuzzProgram& program)
{
    switch (program.Byte() % 17)
    {
    case 0: props.SetKeyValue(key, ReadFloat(program)); break;
    case 1: props.SetKeyValue(key, (program.Byte() & 1) != 0); break;
    case 2: props.SetKeyValue(key, static_cast<int32_t>(program.Word())); break;
    case 3:
        props.SetKeyValue(key, Color(ReadFloat(program), ReadFloat(program), ReadFloat(program), ReadFloat(program)));
        break;
    case 4: props.SetKeyValue(key, Vector3(ReadFloat(program), ReadFloat(program), ReadFloat(program))); break;
    case 5: props.SetKeyValue(key, ReadEnum<EnumRenderMaskWrite>(program)); break;
    case 6: props.SetKeyValue(key, ReadEnum<EnumRenderMaskTest>(program)); break;
    case 7: props.SetKeyValue(key, ReadEnum<EnumQXLightEnvGroup>(program)); break;
    case 8: props.SetKeyValue(key, FlagsQXLightEnvGroupSet(program.Word())); break;
    case 9:
    {
        ZTestFunction value;
        value.mZTestType = static_cast<int32_t>(program.Word());
        props.SetKeyValue(key, value);
        break;
    }
    case 10:
    {
        CameraFacingTypes value;
        value.mCameraFacingType = static_cast<int32_t>(program.Word());
        props.SetKeyValue(key, value);
        break;
    }
    case 11: props.SetKeyValue(key, ReadMesh(program)); break;
    case 12:
    {
        DCArray<Handle<D3DMesh>> list;
        for (int32_t i = program.Byte() % 4; i > 0; --i)
            if (Handle<D3DMesh>* slot = list.AddDefault())
                *slot = ReadMesh(program);
        props.SetKeyValue(key, list);
        break;
    }
    case 13:
    {
        Map<String, String> overrides;
        for (int32_t i = program.Byte() % 3; i > 0; --i)
            overrides[String((program.Byte() & 1) != 0 ? "Skin" : "")] =
                String((program.Byte() & 1) != 0 ? "skin.d3dtx" : "");
        props.SetKeyValue(key, overrides);
        break;
    }
    case 14:
    {
        MeshSceneLightmapData data;
        for (int32_t i = program.Byte() % 3; i > 0; --i)
            if (MeshSceneLightmapData::Entry* entry = data.mEntries.AddDefault())
            {
                entry->mMeshName = (program.Byte() & 1) != 0 ? Symbol("box.d3dmesh") : Symbol();
                entry->mLightQuality = static_cast<int32_t>(program.Word());
                entry->mhTexture[0] = Handle<QXTexture>::HandleFromName(Symbol("lm.d3dtx"));
            }
        props.SetKeyValue(key, data);
        break;
    }
    case 15: props.SetKeyValue(key, Symbol((program.Byte() & 1) != 0 ? "Head" : "rig")); break;
    default: props.SetKeyValue(key, String("text")); break;
    }
}

// Every field a key setter writes, as bits: equal snapshots mean no field changed.
std::vector<uint32_t> Snapshot(const RenderObject_Mesh& m)
{
    std::vector<uint32_t> words;
    auto f = [&words](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        words.push_back(bits);
    };
    auto c = [&f](const Color& v) {
        f(v.r);
        f(v.g);
        f(v.b);
        f(v.a);
    };
    auto w = [&words](uint64_t v) {
        words.push_back(static_cast<uint32_t>(v));
        words.push_back(static_cast<uint32_t>(v >> 32));
    };
    w(reinterpret_cast<uintptr_t>(m.mhMesh.GetHandleObjectInfo()));
    w(static_cast<uint64_t>(m.mMeshList.GetSize()));
    for (int32_t i = 0; i < m.mMeshList.GetSize(); ++i)
        w(reinterpret_cast<uintptr_t>(m.mMeshList[i].GetHandleObjectInfo()));
    for (bool b : {m.mbCameraFacing,
                   m.mbZTest,
                   m.mbZWrite,
                   m.mbZWriteAlpha,
                   m.mbZ3DAlpha,
                   m.mbColorWrite,
                   m.mbForceAsAlpha,
                   m.mbCulling,
                   m.mbMotionBlurEnabled,
                   m.mbRenderToonOutline,
                   m.mbOverrideToonOutlineColor,
                   m.mbFXColorActive,
                   m.mbForceWriteLinearDepth,
                   m.mbAfterPostEffects,
                   m.mbDisableLightBake,
                   m.mbBrushScaleByVertex,
                   m.mbBrushForceEnable,
                   m.mbLightEnvEnable,
                   m.mbLightEnvReflectionEnable,
                   m.mbEnvLightShadowCastEnable,
                   m.mbConstantAlpha,
                   m.IsStatic()})
        words.push_back(b ? 1u : 0u);
    for (float v : {m.mObjectScale, m.mAxisScale.x, m.mAxisScale.y, m.mAxisScale.z, m.mNPRLineFalloff, m.mNPRLineBias,
                    m.mNPRLineFalloffBiasOverride, m.mNPRLineAlphaFalloff, m.mNPRLineAlphaBias,
                    m.mNPRLineAlphaFalloffBiasOverride, m.mBrushScale, m.mBrushNearDetailBias, m.mBrushFarDetailBias,
                    m.mLightEnvIntensity, m.mLightEnvReflectionIntensity, m.mLODScale, m.mMaterialTime,
                    m.mAlphaStreamValue, m.mAlphaMultiply})
        f(v);
    c(m.mConstantEmission);
    c(m.mDiffuseColor);
    c(m.mToonOutlineColor);
    for (int32_t v : {m.mCamFacingType.mCameraFacingType, m.mZFunc.mZTestType, m.mMaskWrite.mVal, m.mMaskTest.mVal,
                      m.mEnvLightGroup.mVal, m.mLODBias, m.mRenderLayer})
        words.push_back(static_cast<uint32_t>(v));
    words.push_back(m.mEnvLightShadowCastGroups.mFlags.mFlags);
    words.push_back(m.mRenderCategory);
    w(m.mLightEnvNodeName.GetCRC());
    w(m.mCinLightRigName.GetCRC());
    w(m.mTextureOverrides.size());
    for (int32_t i = 0; i < m.mMeshInstanceList.GetSize(); ++i)
        words.push_back(m.mMeshInstanceList[i].mbHasLightmap ? 1u : 0u);
    return words;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

void CheckDerived(const RenderObject_Mesh& m)
{
    Require(m.mAlphaStreamValue == -1.0f || m.mAlphaStreamValue >= 0.0f);
    Require(m.mbConstantAlpha == (m.mAlphaStreamValue >= 0.0f));
    Require(SameBits(m.mScale.x, m.mObjectScale * m.mAxisScale.x));
    Require(SameBits(m.mScale.y, m.mObjectScale * m.mAxisScale.y));
    Require(SameBits(m.mScale.z, m.mObjectScale * m.mAxisScale.z));
    Require(m.mbScaledUp == (m.mMaxScale > 1.0f));
    Require(!(m.mMaxScale < 0.0f));
    // No material instance exists without the mesh update: the mask is the cast groups alone.
    Require(m.mMaterialInstances.GetSize() != 0 ||
            m.mEnvLightShadowGroupMask == m.mEnvLightShadowCastGroups.mFlags.mFlags);
    Require(m.IsStatic() == m.HasCategory(RenderObjectInterface::kCategoryStatic));
}

Agent* MakeAgent(Scene& scene, const char* name, const Handle<PropertySet>& classSet)
{
    Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(name));
    if (info == nullptr)
        info = scene.AddAgentInfo(name, classSet);
    Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
    Require(agent != nullptr);
    agent->GetAgentProps()->ClearKeys(false);
    agent->GetRuntimeProps()->ClearKeys(true);
    return agent;
}

RenderObject_Mesh* AttachMesh(Scene& scene, Agent* agent)
{
    auto* mesh = new RenderObject_Mesh(&scene);
    Require(mesh != nullptr);
    mesh->SetAgent(agent);
    Require(agent->GetNode()->AddObjData(Symbol(), mesh));
    return mesh;
}

void Destroy(Scene& scene, Agent*& agent)
{
    if (agent == nullptr)
        return;
    scene.DestroyAgent(agent);
    scene.ProcessPendingAgentDeletes();
    agent = nullptr;
}

void RunFrame(RenderObject_Mesh& mesh)
{
    RenderFrameContext context;
    mesh.PrepareFrame(context);
    mesh.WritesDepthForAlpha();
    mesh.PrepareForShadowCasting(0);
    mesh.IsLitByLight(nullptr);
    mesh.GetCinLightRig();
    mesh.WriteAnimatedTextureValues();
}

void RunMeshKeys(FuzzProgram& program)
{
    const char* const* keys = GetMeshModuleKeyNames();
    Scene scene;
    scene.SetName("mesh_keys.scene");
    Agent* tile = MakeAgent(scene, "MeshKeysTile", gTileClass);
    auto* tileModule = new EnvironmentTile();
    tileModule->Setup(tile);
    Require(tile->GetNode()->AddObjData(Symbol(), tileModule));
    Agent* agent = nullptr;
    RenderObject_Mesh* mesh = nullptr;
    for (size_t step = 0; step < kMeshKeysMaxSteps && program.More(); ++step)
    {
        if (agent == nullptr)
        {
            agent = MakeAgent(scene, "MeshKeysHero", gMeshClass);
            mesh = AttachMesh(scene, agent);
        }
        PropertySet& props = *agent->GetAgentProps();
        mesh->ClearRenderFlags();
        mesh->mChangeCount = 0;
        mesh->mStructuralChangeCount = 0;
        const std::vector<uint32_t> before = Snapshot(*mesh);
        const bool wasPrepared = mesh->mbPreparedToDraw;
        bool keyStep = false;
        bool overrides = false;
        switch (program.Byte() % 8)
        {
        case 0:
        case 1:
        case 2:
        case 3:
        {
            const Symbol key(keys[program.Byte() % kMeshModuleKeyCount]);
            overrides = key == Symbol("Render Texture Overrides") || key == Symbol("Render Scene Lightmap Data");
            StoreValue(props, key, program);
            props.CallPendingKeyCallbacks(true);
            keyStep = true;
            break;
        }
        case 4:
            props.SetKeyValue(Symbol("Runtime: Visible"), (program.Byte() & 1) != 0);
            props.CallPendingKeyCallbacks(true);
            keyStep = true;
            break;
        case 5:
            if ((program.Byte() & 1) != 0)
                agent->GetNode()->SetParent(tile->GetNode(), false, true);
            else
                agent->GetNode()->Detach(false, true);
            Require(mesh->mpEnvironmentTile == FindEnvironmentTile(agent->GetNode()->mpParent));
            break;
        case 6:
            mesh->mbPreparedToDraw = (program.Byte() & 1) != 0;
            if (mesh->mbPreparedToDraw && mesh->mMeshInstanceList.GetSize() == 0)
                mesh->mMeshInstanceList.AddDefault()->mhD3DMesh = ReadMesh(program);
            break;
        default:
            Destroy(scene, agent);
            mesh = nullptr;
            break;
        }
        if (mesh == nullptr)
            continue;
        CheckDerived(*mesh);
        if (keyStep)
        {
            const bool changed = Snapshot(*mesh) != before || mesh->mbPreparedToDraw != wasPrepared;
            // A texture-override map marks each of its pairs and lightmap data marks a prepared object
            // each time; everything else marks only a change.
            if (!changed && !overrides)
                Require(mesh->mRenderDirty == 0 && mesh->mChangeCount == 0 && mesh->mStructuralChangeCount == 0);
        }
        RunFrame(*mesh);
    }
    Destroy(scene, agent);
    Destroy(scene, tile);
}

void WriteMeshKeysSeeds(const char* folder)
{
    // Op 0 stores (key index, then the value type), 4 the visibility, 5 re-parents, 6 prepares,
    // 7 destroys. Key indices: 4 global scale, 5 axis scale, 11 texture overrides, 12 constant alpha,
    // 15 depth test function, 29 mask write, 48 diffuse colour, 55 lightmap data.
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 12, 0, 9, 0, 12, 0, 4, 0, 12, 0, 3, 0, 27, 0, 3},
        {0, 4, 0, 10, 0, 5, 4, 1, 2, 3, 0, 4, 0, 6, 5, 1, 5, 0},
        {0, 15, 9, 0, 0, 0, 9, 0, 15, 9, 0, 0, 0, 9, 0, 29, 5, 0, 0, 29, 5, 12},
        {6, 1, 0, 0, 55, 14, 2, 1, 0, 0, 0, 2, 0, 11, 13, 2, 1, 1, 7, 0, 48, 3, 9, 1, 1, 1},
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
    StartFuzzEngine(&StartUpToMesh);
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    for (ModuleId id : {ModuleId::Renderable, ModuleId::EnvTile})
    {
        HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
        RequireFuzzSetUp(record != nullptr, "module record");
        record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    }
    WriteMeshModuleDefaults(*static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::Renderable).GetObject()));
    gMeshClass = MakeClass("mesh_keys_hero.prop", {ModuleId::Renderable});
    gTileClass = MakeClass("mesh_keys_tile.prop", {ModuleId::EnvTile});
    if (const char* folder = std::getenv("MESH_KEYS_FUZZ_SEEDS"))
        WriteMeshKeysSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    FuzzProgram program{data, size};
    RunMeshKeys(program);
    return 0;
}
