// The mesh module's default file, its set-up step and the preparation of a new agent's mesh object.

#include "mesh/MeshModule.h"

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/memory/ObjectPool.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "mesh/MeshKeyTypes.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/MeshSceneLightmapData.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightEnvFlagSets.h"

namespace
{
struct MeshModuleKeyRow
{
    const char* mpKey;
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <class T>
void Write(PropertySet& props, const Symbol& key, const T& value)
{
    props.SetKeyValue(key, value);
}

template <bool Value>
void WriteBool(PropertySet& props, const Symbol& key)
{
    Write(props, key, Value);
}

template <int32_t Value>
void WriteInt(PropertySet& props, const Symbol& key)
{
    Write(props, key, Value);
}

// Whole-number defaults only, so that the template argument is exact.
template <int32_t Value>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    Write(props, key, static_cast<float>(Value));
}

template <int32_t R, int32_t G, int32_t B, int32_t A>
void WriteColor(PropertySet& props, const Symbol& key)
{
    Write(props, key,
          Color(static_cast<float>(R), static_cast<float>(G), static_cast<float>(B), static_cast<float>(A)));
}

template <class T>
void WriteDefaultConstructed(PropertySet& props, const Symbol& key)
{
    Write(props, key, T());
}

template <class T, int32_t Value>
void WriteEnum(PropertySet& props, const Symbol& key)
{
    T value{};
    value.mVal = Value;
    Write(props, key, value);
}

void WriteAxisScale(PropertySet& props, const Symbol& key)
{
    Write(props, key, Vector3(1.0f, 1.0f, 1.0f));
}

void WriteConstantAlpha(PropertySet& props, const Symbol& key)
{
    Write(props, key, -1.0f);
}

void WriteLightEnvNode(PropertySet& props, const Symbol& key)
{
    Write(props, key, Symbol("Head"));
}

// In the default file's order, which is also the object's order of binding.
const MeshModuleKeyRow kMeshModuleKeys[] = {
    {"D3D Mesh", &WriteDefaultConstructed<Handle<D3DMesh>>},
    {"D3D Mesh List", &WriteDefaultConstructed<DCArray<Handle<D3DMesh>>>},
    {"Camera Facing", &WriteBool<false>},
    {"Camera Facing Type", &WriteDefaultConstructed<CameraFacingTypes>},
    {"Render Global Scale", &WriteFloat<1>},
    {"Render Axis Scale", &WriteAxisScale},
    {"Render Layer", &WriteInt<0>},
    {"Render Depth Test", &WriteBool<true>},
    {"Render Depth Write", &WriteBool<true>},
    {"Render Depth Write Alpha", &WriteBool<false>},
    {"Render 3D Alpha", &WriteBool<false>},
    {"Render Texture Overrides", &WriteDefaultConstructed<Map<String, String>>},
    {"Render Constant Alpha", &WriteConstantAlpha},
    {"Render Color Write", &WriteBool<true>},
    {"Render Force As Alpha", &WriteBool<false>},
    {"Render Depth Test Function", &WriteDefaultConstructed<ZTestFunction>},
    {"Render Cull", &WriteBool<true>},
    {"Render Toon Outline", &WriteBool<true>},
    {"Toon Outline Color", &WriteColor<0, 0, 0, 1>},
    {"Override Toon Outline Color", &WriteBool<false>},
    {"Render NPR Line Falloff", &WriteFloat<25>},
    {"Render NPR Line Bias", &WriteFloat<0>},
    {"Render NPR Line Falloff Override", &WriteFloat<0>},
    {"Motion Blur Enabled", &WriteBool<true>},
    {"Render FX Color Enabled", &WriteBool<true>},
    {"Render Emission Color", &WriteColor<0, 0, 0, 0>},
    {"Render Color Correction", &WriteFloat<0>},
    {"Render Constant Alpha Multiply", &WriteFloat<1>},
    {"Render Static", &WriteBool<false>},
    {"Render Mask Write", &WriteEnum<EnumRenderMaskWrite, 1>},
    {"Render Mask Test", &WriteEnum<EnumRenderMaskTest, 1>},
    {"Render Disable Light Bake", &WriteBool<false>},
    {"Render Brush Scale", &WriteFloat<1>},
    {"Render Brush Near Detail Bias", &WriteFloat<0>},
    {"Render Brush Far Detail Bias", &WriteFloat<0>},
    {"Render Brush Scale By Vertex", &WriteBool<false>},
    {"Render Brush Force Enable", &WriteBool<false>},
    {"Render LightEnv Reflection Enable", &WriteBool<false>},
    {"Render LightEnv Enable", &WriteBool<false>},
    {"Render LightEnv Intensity", &WriteFloat<1>},
    {"Render LightEnv Reflection Intensity", &WriteFloat<1>},
    {"Render LightEnv Node", &WriteLightEnvNode},
    {"Force Write Linear Depth", &WriteBool<false>},
    {"Render After Post-Effects", &WriteBool<false>},
    {"Render Auto Focus Enable", &WriteBool<false>},
    {"Render Material Time", &WriteFloat<0>},
    {"Render LOD Scale", &WriteFloat<1>},
    {"Render LOD Bias", &WriteInt<0>},
    {"Render Diffuse Color", &WriteColor<1, 1, 1, 1>},
    {"Render LightEnv Bake Enable", &WriteBool<true>},
    {"Render Lightmap Scale", &WriteFloat<1>},
    {"Render Lightmap UV Generation", &WriteEnum<EnumRenderLightmapUVGenerationType, 0>},
    {"Render EnvLight Group", &WriteEnum<EnumQXLightEnvGroup, 0>},
    {"Render EnvLight Shadow Cast Groups", &WriteDefaultConstructed<FlagsQXLightEnvGroupSet>},
    {"Render EnvLight Shadow Cast Enable", &WriteBool<true>},
    {"Render Scene Lightmap Data", &WriteDefaultConstructed<MeshSceneLightmapData>},
    {"Render CinLight Rig", &WriteDefaultConstructed<Symbol>},
};
static_assert(sizeof(kMeshModuleKeys) / sizeof(kMeshModuleKeys[0]) == kMeshModuleKeyCount,
              "the mesh module has 57 keys");

const char* const* MakeKeyNames()
{
    static const char* sNames[kMeshModuleKeyCount];
    for (size_t i = 0; i < kMeshModuleKeyCount; ++i)
        sNames[i] = kMeshModuleKeys[i].mpKey;
    return sNames;
}

void SetupMeshModule(Agent* pAgent)
{
    AttachRenderObject_Mesh(pAgent, GetModulePropertyHandle(ModuleId::Renderable));
}

void PrepareWithModuleHandle(Agent* pAgent, bool bBudgeted, AgentSetupState* pState)
{
    PrepareRenderObject_Mesh(pAgent, GetModulePropertyHandle(ModuleId::Renderable), bBudgeted, pState);
}
} // namespace

const char* const* GetMeshModuleKeyNames()
{
    static const char* const* sNames = MakeKeyNames();
    return sNames;
}

void WriteMeshModuleDefaults(PropertySet& props)
{
    Handle<PropertySet> parent;
    parent.SetObject(ResourceAddress(ModulePropertyFileNames::ChoreRecorder.c_str()),
                     GetMetaClassDescription<PropertySet>());
    props.AddParent(parent, false, false, false, false);
    for (const MeshModuleKeyRow& row : kMeshModuleKeys)
        row.mpWriteDefault(props, Symbol(row.mpKey));
}

bool RegisterMeshModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteMeshModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Renderable).mpFileName),
                                      module);
}

RenderObject_Mesh* AttachRenderObject_Mesh(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    Scene* scene = pAgent ? pAgent->GetScene() : nullptr;
    PropertySet* props = pAgent ? pAgent->GetAgentProps() : nullptr;
    if (!node || !scene || !props || !props->IsMyParent(moduleProps, true))
        return nullptr;
    RenderObject_Mesh* mesh = new RenderObject_Mesh(scene);
    if (!mesh)
        return nullptr;
    mesh->SetAgent(pAgent);
    if (!node->AddObjData(Symbol(), mesh))
    {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

void PrepareRenderObject_Mesh(Agent* pAgent, const Handle<PropertySet>& moduleProps, bool bBudgeted,
                              AgentSetupState* pState)
{
    PropertySet* props = pAgent ? pAgent->GetAgentProps() : nullptr;
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    RenderObject_Mesh* mesh = nullptr;
    if (props && node && props->IsMyParent(moduleProps, true))
        mesh = node->GetObjData<RenderObject_Mesh>(Symbol());
    if (!mesh)
    {
        if (pState)
            pState->mbPending = false;
        return;
    }
    bool done = true;
    if (!bBudgeted || !pState)
        done = mesh->Update();
    else
    {
        pState->mbPending = true;
        pState->mPendingObjects.clear();
        // The update collects the objects whose key callbacks are still to be fired; the later
        // budgeted steps fire them one object at a time.
        Set<const void*> owners;
        done = mesh->Update(nullptr, true, &owners);
        pState->mPendingObjects.assign(owners.begin(), owners.end());
        pState->mNext = 0;
    }
    if (!done)
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->ClearCurrentActivity();
}

void FreeRenderObject_Mesh(void* pBlock)
{
    if (pBlock)
        ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh)->Free(pBlock);
}

bool InstallMeshModule()
{
    SetAgentModuleSetup(ModuleId::Renderable, &SetupMeshModule);
    SetRenderablePreparation(&PrepareWithModuleHandle);
    return true;
}

void RemoveMeshModule()
{
    SetRenderablePreparation(nullptr);
    SetAgentModuleSetup(ModuleId::Renderable, nullptr);
}
