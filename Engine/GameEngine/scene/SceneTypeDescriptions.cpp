// Descriptions of the scene types:
//
//   type          members                                                    operations
//   Node          mName, mFlags, mLocalXform, mGlobalXform                   none; creates nothing
//   LocationInfo  mAttachmentAgent (member flag 0x1000), mAttachmentNode,     none
//                 mInitialLocalTransform
//   Agent         mName, mNameSymbol, mpNode, mpScene, mhAgentProps,         script lock and unlock,
//                 mAgentTransientProps, mhRuntimeProps, mbHidden,            name ("Agent: <name>");
//                 mbReferenced, mScriptLockCount                             creates nothing
//   Camera        mpAgent (opaque), the field of view and clip distances,   new, delete, construct,
//                 depth of field, bokeh, colour, levels, radial blur, HBAO   copy, destroy
//
// Nodes and agents come only from their own factories, so their descriptions neither create, copy
// nor destroy objects.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "render/MovieCaptureInfo.h"
#include "render/RenderContainers.h"
#include "render/materials/MaterialContainers.h"
#include "render/states/RenderStateTypes.h"
#include "scene/Scene.h"
#include "scene/SceneEnumWrappers.h"
#include "scene/SceneSerialize.h"
#include "scene/SceneTypes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/logic/LogicGroup.h"
#include "scene/logic/ResourceGroups.h"

#include <new>

template <>
MetaClassDescription* GetMetaClassDescription<LinkedList<Scene::AgentInfo>>();

namespace
{
constexpr MetaObjectFunctions kSceneNoObjectFunctions{};

void DescribeNode(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription(d, "Node", 0, static_cast<int32_t>(sizeof(Node)), &kSceneNoObjectFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(Node, mName), &GetMetaClassDescription<Symbol>},
                      {"mFlags", offsetof(Node, mFlags), &GetMetaClassDescription<uint16_t>},
                      {"mLocalXform", offsetof(Node, mLocalXform), &GetMetaClassDescription<Transform>},
                      {"mGlobalXform", offsetof(Node, mGlobalXform), &GetMetaClassDescription<Transform>},
                  });
#pragma GCC diagnostic pop
}

void DescribeLocationInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<LocationInfo>(d, "LocationInfo");
    AddMemberRows(
        d, sMembers,
        {
            {"mAttachmentAgent", offsetof(LocationInfo, mAttachmentAgent), &GetMetaClassDescription<String>, 0x1000},
            {"mAttachmentNode", offsetof(LocationInfo, mAttachmentNode), &GetMetaClassDescription<Symbol>},
            {"mInitialLocalTransform", offsetof(LocationInfo, mInitialLocalTransform),
             &GetMetaClassDescription<Transform>},
        });
}

int32_t AgentScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t AgentScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    --static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t AgentGetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = String("Agent: ") + static_cast<Agent*>(pObj)->mName;
    return eMetaOp_Succeed;
}

void DescribeAgent(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    BeginDescription(d, "Agent", 0, static_cast<int32_t>(sizeof(Agent)), &kSceneNoObjectFunctions);
    constexpr auto kPointer = &GetMetaClassDescription<Ptr<PtrBase>>;
    constexpr auto kLockedSet = &GetMetaClassDescription<HandleLock<PropertySet>>;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(Agent, mName), &GetMetaClassDescription<String>},
            {"mNameSymbol", offsetof(Agent, mNameSymbol), &GetMetaClassDescription<Symbol>},
            {"mpNode", offsetof(Agent, mpNode), kPointer},
            {"mpScene", offsetof(Agent, mpScene), kPointer},
            {"mhAgentProps", offsetof(Agent, mhAgentProps), kLockedSet},
            {"mAgentTransientProps", offsetof(Agent, mAgentTransientProps), &GetMetaClassDescription<PropertySet>},
            {"mhRuntimeProps", offsetof(Agent, mhRuntimeProps), kLockedSet},
            {"mbHidden", offsetof(Agent, mbHidden), &GetMetaClassDescription<bool>},
            {"mbReferenced", offsetof(Agent, mbReferenced), &GetMetaClassDescription<bool>},
            {"mScriptLockCount", offsetof(Agent, mScriptLockCount), &GetMetaClassDescription<int32_t>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &AgentScriptLock, nullptr},
                         {eMetaOpId_ScriptUnlock, &AgentScriptUnlock, nullptr},
                         {eMetaOpId_GetName, &AgentGetName, nullptr},
                     });
}

// Scenes are resources: the object cache creates and deletes them through the description.
struct SceneObjectFunctions
{
    static void* New() { return new (std::nothrow) Scene(); }
    static void Delete(void* p) { delete static_cast<Scene*>(p); }
    static void Construct(void* p) { ::new (p) Scene(); }
    static void Destroy(void* p) { static_cast<Scene*>(p)->~Scene(); }
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, nullptr, &Destroy, nullptr};
};

int32_t SceneGetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = 1.0f;
    return eMetaOp_Succeed;
}

int32_t SceneNothingToDo(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t SceneGetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = String("Scene: ") + static_cast<Scene*>(pObj)->GetName();
    return eMetaOp_Succeed;
}

// The agent list is stored by the scene's own serialiser (flag 0x1 keeps it out of the default
// member pass); its description only checks records' state.
int32_t AgentListStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    MetaClassDescription* type = GetMetaClassDescription<Scene::AgentInfo>();
    bool ok = true;
    for (Scene::AgentInfo* info = static_cast<LinkedList<Scene::AgentInfo>*>(pObj)->GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
        ok = PerformMetaOperation(info, type, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default,
                                  pUserData) != eMetaOp_Fail &&
             ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

void DescribeAgentList(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDescription<LinkedList<Scene::AgentInfo>>(d, "LinkedList<Scene::AgentInfo,0>",
                                                   MetaClassDescription::eFlag_NotSerialised);
    AddOperationRows(d, sOperations, {{eMetaOpId_StateCrc, &AgentListStateCrc, nullptr}});
}

void DescribeAgentInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Scene::AgentInfo>(d, "Scene::AgentInfo");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(Scene::AgentInfo, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mAgentName", offsetof(Scene::AgentInfo, mAgentName), &GetMetaClassDescription<String>},
            {"mAgentSceneProps", offsetof(Scene::AgentInfo, mAgentSceneProps), &GetMetaClassDescription<PropertySet>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SceneStoredForm::AgentInfoSerialize, nullptr}});
}
} // namespace

// The scene's private agent list, reached by its description only.
struct SceneDescriptionAccess
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static int64_t AgentListOffset()
    {
        return static_cast<int64_t>(offsetof(Scene, mAgentList));
    }
#pragma GCC diagnostic pop
};

namespace
{
// Scene files hold mbHidden, mName and mReferencedScenes member-wise, then the agent list through
// the scene's own serialiser; the time scale and the active flag are never stored.
void DescribeScene(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[6];
    static MetaOperationDescription sOperations[8];
    BeginDescription(d, "Scene", 0, static_cast<int32_t>(sizeof(Scene)), &SceneObjectFunctions::kTable);
    d->mpExt = "scene";
    constexpr uint32_t kNotStored = MetaMemberDescription::eFlag_NotSerialised;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mTimeScale", offsetof(Scene, mTimeScale), &GetMetaClassDescription<float>, kNotStored},
                      {"mbActive", offsetof(Scene, mbActive), &GetMetaClassDescription<bool>, kNotStored},
                      {"mbHidden", offsetof(Scene, mbHidden), &GetMetaClassDescription<bool>},
                      {"mName", offsetof(Scene, mName), &GetMetaClassDescription<String>},
                      {"mAgentList", SceneDescriptionAccess::AgentListOffset(),
                       &GetMetaClassDescription<LinkedList<Scene::AgentInfo>>, kNotStored},
                      {"mReferencedScenes", offsetof(Scene, mReferencedScenes),
                       &GetMetaClassDescription<DCArray<HandleLock<Scene>>>},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &SceneStoredForm::Serialize, nullptr},
                         {eMetaOpId_SerializeComplete, &SceneStoredForm::SerializeComplete, nullptr},
                         {eMetaOpId_GetLength, &SceneGetLength, nullptr},
                         {eMetaOpId_SetObjectName, &SceneNothingToDo, nullptr},
                         {eMetaOpId_GetName, &SceneGetName, nullptr},
                         {eMetaOpId_HandleObjectSet, &SceneStoredForm::HandleObjectSet, nullptr},
                         {eMetaOpId_SetupChoreResource, &SceneNothingToDo, nullptr},
                         {eMetaOpId_PreloadReferences, &SceneStoredForm::PreloadReferences, nullptr},
                     });
}

// A camera is kept as an agent's owned object. Its description shows the agent (an opaque
// pointer, never stored) and the settings generic code may read or set; the HBAO modes are plain
// 32-bit values with the layout of their enum wrappers.
void DescribeCamera(MetaClassDescription* d)
{
    static_assert(sizeof(Camera::mpAgent) == sizeof(Ptr<PtrBase>));
    static_assert(sizeof(Camera::mHBAONormalsType) == sizeof(EnumHBAOPerPixelNormals));
    static MetaMemberDescription sMembers[54];
    BeginDescription<Camera>(d, "Camera");
    constexpr auto kPointer = &GetMetaClassDescription<Ptr<PtrBase>>;
    constexpr auto kFloat = &GetMetaClassDescription<float>;
    constexpr auto kBool = &GetMetaClassDescription<bool>;
    constexpr auto kColor = &GetMetaClassDescription<Color>;
    constexpr auto kVector = &GetMetaClassDescription<Vector3>;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(Camera, mpAgent), kPointer},
            {"mHFOV", offsetof(Camera, mHFOV), kFloat},
            {"mHFOVScale", offsetof(Camera, mHFOVScale), kFloat},
            {"mNearClip", offsetof(Camera, mNearClip), kFloat},
            {"mFarClip", offsetof(Camera, mFarClip), kFloat},
            {"mDOFNear", offsetof(Camera, mDOFNear), kFloat},
            {"mDOFFar", offsetof(Camera, mDOFFar), kFloat},
            {"mDOFNearRamp", offsetof(Camera, mDOFNearRamp), kFloat},
            {"mDOFFarRamp", offsetof(Camera, mDOFFarRamp), kFloat},
            {"mDOFNearMax", offsetof(Camera, mDOFNearMax), kFloat},
            {"mDOFFarMax", offsetof(Camera, mDOFFarMax), kFloat},
            {"mDOFDebug", offsetof(Camera, mDOFDebug), kFloat},
            {"mDOFCoverageBoost", offsetof(Camera, mDOFCoverageBoost), kFloat},
            {"mbDOFEnabled", offsetof(Camera, mbDOFEnabled), kBool},
            {"mUseHQDOF", offsetof(Camera, mUseHQDOF), kBool},
            {"mUseBokeh", offsetof(Camera, mUseBokeh), kBool},
            {"mBokehBrightnessDeltaThreshold", offsetof(Camera, mBokehBrightnessDeltaThreshold), kFloat},
            {"mBokehBrightnessThreshold", offsetof(Camera, mBokehBrightnessThreshold), kFloat},
            {"mBokehBlurThreshold", offsetof(Camera, mBokehBlurThreshold), kFloat},
            {"mBokehMinSize", offsetof(Camera, mBokehMinSize), kFloat},
            {"mBokehMaxSize", offsetof(Camera, mBokehMaxSize), kFloat},
            {"mBokehFalloff", offsetof(Camera, mBokehFalloff), kFloat},
            {"mBokehAberrationOffsetsX", offsetof(Camera, mBokehAberrationOffsetsX), kVector},
            {"mBokehAberrationOffsetsY", offsetof(Camera, mBokehAberrationOffsetsY), kVector},
            {"mMaxBokehBufferVertexAmount", offsetof(Camera, mMaxBokehBufferVertexAmount), kFloat},
            {"mFXColorActive", offsetof(Camera, mFXColorActive), kBool},
            {"mFXColor", offsetof(Camera, mFXColor), kColor},
            {"mFXColorOpacity", offsetof(Camera, mFXColorOpacity), kFloat},
            {"mFXLevelsActive", offsetof(Camera, mFXLevelsActive), kBool},
            {"mFXLevelsBlack", offsetof(Camera, mFXLevelsBlack), kFloat},
            {"mFXLevelsWhite", offsetof(Camera, mFXLevelsWhite), kFloat},
            {"mFXLevelsIntensity", offsetof(Camera, mFXLevelsIntensity), kFloat},
            {"mFXRadialBlurActive", offsetof(Camera, mFXRadialBlurActive), kBool},
            {"mFXRadialBlurInnerRadius", offsetof(Camera, mFXRadialBlurInnerRadius), kFloat},
            {"mFXRadialBlurOuterRadius", offsetof(Camera, mFXRadialBlurOuterRadius), kFloat},
            {"mFXRadialBlurIntensity", offsetof(Camera, mFXRadialBlurIntensity), kFloat},
            {"mFXRadialBlurTint", offsetof(Camera, mFXRadialBlurTint), kColor},
            {"mFXRadialBlurTintIntensity", offsetof(Camera, mFXRadialBlurTintIntensity), kFloat},
            {"mFXRadialBlurScale", offsetof(Camera, mFXRadialBlurScale), kFloat},
            {"mbHBAOEnabled", offsetof(Camera, mbHBAOEnabled), kBool},
            {"mbHBAODebug", offsetof(Camera, mbHBAODebug), kBool},
            {"mHBAORadius", offsetof(Camera, mHBAORadius), kFloat},
            {"mHBAOMaxRadiusPercent", offsetof(Camera, mHBAOMaxRadiusPercent), kFloat},
            {"mHBAOHemisphereBias", offsetof(Camera, mHBAOHemisphereBias), kFloat},
            {"mHBAOIntensity", offsetof(Camera, mHBAOIntensity), kFloat},
            {"mHBAOOcclusionScale", offsetof(Camera, mHBAOOcclusionScale), kFloat},
            {"mHBAOLuminanceScale", offsetof(Camera, mHBAOLuminanceScale), kFloat},
            {"mHBAOMaxDistance", offsetof(Camera, mHBAOMaxDistance), kFloat},
            {"mHBAODistanceFalloff", offsetof(Camera, mHBAODistanceFalloff), kFloat},
            {"mHBAONormalsType", offsetof(Camera, mHBAONormalsType), &GetMetaClassDescription<EnumHBAOPerPixelNormals>},
            {"mHBAOBlurQuality", offsetof(Camera, mHBAOBlurQuality), &GetMetaClassDescription<EnumHBAOBlurQuality>},
            {"mHBAOBlurSharpness", offsetof(Camera, mHBAOBlurSharpness), kFloat},
            {"mHBAODeinterleaving", offsetof(Camera, mHBAODeinterleaving),
             &GetMetaClassDescription<EnumHBAODeinterleaving>},
            {"mAmbientHBAOColor", offsetof(Camera, mAmbientHBAOColor), kColor},
        });
#pragma GCC diagnostic pop
}

// The scene layer's place in the engine's order of description getters.
const MetaRegistrationRow kSceneGetters[] = {
    {19, &DescribeMetaType<LocationInfo>},         {138, &DescribeMetaType<PreloadPackage::ResourceKey>},
    {166, &DescribeMetaType<Scene::AgentInfo>},    {167, &DescribeMetaType<Scene::AgentQualitySettings>},
    {106, &DescribeMetaType<EnumTonemapType>},     {126, &DescribeMetaType<LogicGroup>},
    {176, &DescribeMetaType<TetrahedralMeshData>}, {191, &DescribeMetaType<EnumHBAODeinterleaving>},
    {192, &DescribeMetaType<EnumHBAOBlurQuality>}, {193, &DescribeMetaType<EnumHBAOPerPixelNormals>},
    {150, &DescribeMetaType<ResourceGroups>},
};

} // namespace

META_DESCRIPTION_GETTER(Node, &DescribeNode)
META_DESCRIPTION_GETTER(LocationInfo, &DescribeLocationInfo)
META_DESCRIPTION_GETTER(Agent, &DescribeAgent)
META_DESCRIPTION_GETTER(Scene, &DescribeScene)
META_DESCRIPTION_GETTER(Scene::AgentInfo, &DescribeAgentInfo)
META_DESCRIPTION_GETTER(LinkedList<Scene::AgentInfo>, &DescribeAgentList)
META_DESCRIPTION_GETTER(Camera, &DescribeCamera)

void ContributeSceneMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSceneGetters);
    ContributeRenderStateMetaTypes();
    ContributeRenderContainerMetaTypes();
    ContributeMaterialMetaTypes();
    ContributeMovieCaptureMetaTypes();
}

void RegisterSceneTypes()
{
    ContributeSceneMetaTypes();
    RegisterMetaTypes();
    GetMetaClassDescription<QXTexture>();
    GetMetaClassDescription<Node>();
    GetMetaClassDescription<Agent>();
    GetMetaClassDescription<Scene>();
}
