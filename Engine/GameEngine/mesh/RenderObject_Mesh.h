#pragma once

// The render object of an agent that has the mesh module ("module_renderable.prop"): it draws the
// agent's D3DMesh resources at the agent's node, with the rendering settings of the agent's
// property set. Every module key is bound to a setter when the object is attached to its agent, so
// that a change of the key reaches the object at once. The object also keeps texture overrides,
// the animated texture channels of the agent's animations, its instance records
// (MeshInstanceRecords.h) and the node's transform as matrices.
//
// Main thread only: key callbacks run inside property changes, and the frame build calls the
// render-object operations while it builds a frame.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "mesh/MeshContainers.h"
#include "mesh/MeshInstanceRecords.h"
#include "mesh/MeshKeyTypes.h"
#include "scene/agent/NodeListener.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class Camera;
class CinematicLightRig;
class Node;
class PlaybackController;
class PropertySet;
class QXTexture;
class RenderFrameUpdateList;
class Scene;
class Skeleton;
class SkeletonInstance;
struct MeshLightEnvSample;
struct MeshLODProjection;
struct MeshObjectDrawRecord;
struct MeshViewContext;
struct QXMeshMaterial;
struct QXMeshTexture;
class QXMeshData;
struct MeshSceneLightmapData;
struct RenderFrameContext;
struct CameraViewValues;
struct ObjectRenderValues;

// ---- meshdraws: records of the GPU preparation (mesh/MeshDrawRules.h) ----
struct MeshBatchDrawArgs;
struct MeshViewScratch;

class RenderObject_Mesh : public NodeListener, public RenderObjectInterface
{
public:
    using MeshInstance = ::MeshInstance;
    using MeshLODInstance = ::MeshLODInstance;
    using TriangleSetInstance = ::MeshTriangleSetInstance;
    using TextureInstance = ::MeshTextureInstance;
    using BonePaletteInstance = ::MeshBonePaletteInstance;
    using MeshVertexStateInstance = ::MeshVertexStateInstance;
    using VertexAnimationInstance = ::MeshVertexAnimationInstance;
    using CPUSkinningInstance = ::MeshCPUSkinningInstance;
    using LegacyTextureAnimatedValues = ::MeshLegacyTextureAnimatedValues;

    // The lightmap scale of a mesh instance without a lightmap of its own.
    static constexpr float kDefaultLightmapScale = 6.0f;
    // Light-environment groups: none, the object's own (for a material), the highest bit.
    static constexpr int32_t kLightEnvGroupNone = -2;
    static constexpr int32_t kLightEnvGroupDefault = -1;
    static constexpr int32_t kLightEnvGroupAmbient = 16;
    // The change level of every dirty mark of a key setter: a structural change.
    static constexpr int32_t kDirtyLevel = 2;
    // Squared length below which an axis-scale change is ignored (a length of 1e-4).
    static constexpr float kAxisScaleEpsilonSquared = 1e-8f;

    // Objects live in the pool "RenderObject_Mesh"; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock);
    static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
    static void operator delete(void*, void*) noexcept {}

    // Enters the scene's render-object list (category 1, appended); every field at its default.
    explicit RenderObject_Mesh(Scene* pScene);
    // Lets go of everything in the reverse order of what it holds: key callbacks, overrides,
    // records, the agent; then leaves the scene and the node.
    ~RenderObject_Mesh() override;
    RenderObject_Mesh(const RenderObject_Mesh&) = delete;
    RenderObject_Mesh& operator=(const RenderObject_Mesh&) = delete;

    // Attaches the object to its agent: node listening, the agent's transform, and every module
    // key bound to its setter and fired once.
    virtual void SetAgent(Agent* pAgent);

    // ---- node events ----------------------------------------------------------------------------
    void OnNodeInvalidated(Node* pSource) override;
    void OnNodeParentChanged() override;

    // ---- render-object operations ----------------------------------------------------------------
    bool UsesMaterialOverride(const void* pMaterialInstance, const HandleBase& hMaterial) override;
    void InvalidatePreparation() override;
    bool PrepareFrame(RenderFrameContext& context) override;
    // The light environment's step asks the object about itself as a shadow caster: whether it casts
    // this frame, its change counters and identity, its groups, tile, world box and rig.
    bool PrepareShadowCaster(ShadowCasterQuery& query) override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }

    void Cull(const RenderViewChain& views, uint64_t* pVisibility) override;
    void UpdateSkeleton(RenderJobHandleList& jobs, LinearHeap& heap, bool secondPass, bool hasViews) override;
    void Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context) override;

    // ---- frame operations (each owner may refine its own signatures; callers follow) -------------
    // Mesh update (RenderObject_MeshUpdate*.cpp): the lazy rebuild of the instance data while
    // mbPreparedToDraw is false. A null update list takes the current frame's; a null owner set (the
    // objects whose key callbacks the rebuild fires) a local one. False when a mesh failed to load.
    bool Update(RenderFrameUpdateList* pUpdateList = nullptr, bool deferCallbacks = false,
                Set<const void*>* pOwnerSet = nullptr);
    bool AddMeshInstance(RenderFrameUpdateList* pUpdateList, const Handle<D3DMesh>& hMesh, Set<D3DMesh*>& wantedMeshes,
                         Set<const void*>* pOwnerSet);
    void SetupMeshInstance(MeshInstance& instance, RenderFrameUpdateList* pUpdateList, Set<const void*>* pOwnerSet);
    void ReleaseMeshInstance(MeshInstance& instance);
    void OnMeshChanged(D3DMesh* pMesh);
    void BuildTextureInstances(Set<const void*>* pOwnerSet);
    void ClearTextureInstances();
    int32_t FindOrAddTextureInstance(const QXMeshTexture& texture);
    void BuildMaterialInstances(RenderFrameUpdateList* pUpdateList);
    void ClearMaterialInstances();
    int32_t FindOrAddMaterialInstance(const Handle<PropertySet>& hAgentProps, const QXMeshMaterial& material);
    void SetupMaterialParameters(RenderFrameUpdateList* pUpdateList, PropertySet* pSceneProps,
                                 Set<const void*>* pOwnerSet);
    void RefreshMaterials(RenderFrameUpdateList* pUpdateList, bool force);
    bool UpdateMaterialInstances(int32_t index);
    void BuildMeshBatches(RenderFrameUpdateList* pUpdateList);
    void AssignLightEnvironments();
    void ClearLightEnvAssignments();

    // Per-frame upkeep (RenderObject_MeshUpkeep.cpp).
    SkeletonInstance* FindSkeletonInstance();
    MeshInstance* FindMeshInstanceByName(const Symbol& meshName);
    void UpdateTransform(const Transform& worldTransform);
    void SampleLightProbes(Scene* pScene);
    void RequestTextures(RenderFrameUpdateList* pUpdateList, bool request);
    void PropagateRefreshFlags();

    // Per-view render (RenderObject_MeshRender*.cpp; Cull, UpdateSkeleton and Render above).
    // False when the object has no world bounds yet.
    bool GetShadowBounds(RenderFrameUpdateList* pUpdateList, Vector3& center, Vector3 (&corners)[8],
                         Sphere* pSphere = nullptr);
    void GetWorldBoundingSphere(Sphere& sphere);

    // Skeleton job (RenderObject_MeshSkeleton*.cpp).
    void _UpdateSkeletonAnimation(bool partial, bool async, LinearHeap& heap);
    int32_t ExtendBoundsByBones(MeshInstance& instance, SkeletonInstance* pSkeleton, BoundingBox& box);

    // GPU preparation (RenderObject_MeshGPU*.cpp) and batch draws (RenderObject_MeshDraws*.cpp).
    void PrepareGPU(const RenderContext& context, const Symbol& passName, MeshInstance& instance,
                    MeshObjectDrawRecord& drawRecord, MeshViewContext* pViews, int32_t viewCount,
                    SkeletonInstance* pSkeleton, const MeshLODProjection& projection);
    void CreateVertexStates(MeshInstance& instance, RenderFrameUpdateList* pUpdateList, QXMeshData& meshData);
    void SetupBonePalettes(MeshInstance& instance, const Handle<Skeleton>& hSkeleton);
    void ResolvePrograms(int32_t effectQuality, bool lightmapped);

    // ---- queries and commands of other subsystems ------------------------------------------------
    // The "D3D Mesh" setter.
    void SetMeshHandle(const Handle<D3DMesh>& hMesh);
    // The mesh of the first mesh instance, or an empty handle.
    Handle<D3DMesh> GetFirstMeshHandle() const;
    int32_t GetMeshInstanceCount() const { return mMeshInstanceList.GetSize(); }
    // Expects an index below GetMeshInstanceCount.
    MeshInstance* GetMeshInstance(int32_t index);
    // Bring the object up to date first.
    int32_t GetMaterialInstanceCount();
    QXMaterialInstance* GetMaterialInstance(int32_t index);

    void OverrideTexture(const Handle<QXTexture>& hTexture, Symbol textureName);
    void OverrideAllTextures(const Handle<QXTexture>& hTexture, int32_t key);
    void RestoreAllTextures();

    // The object has no light groups: the deferred-light passes are told it neither casts (first)
    // nor receives (second) any light's shadow.
    bool IsLitByLight(const void* pLight);
    bool IsLitByLight2(const void* pLight);
    // The scene's cinematic light rig named by "Render CinLight Rig", or null.
    CinematicLightRig* GetCinLightRig();
    // The mesh handles of the instances whose resource is or can be loaded (the second: only the
    // visible instances).
    void CollectMeshHandles(Set<Handle<D3DMesh>>& handles) const;
    void CollectVisibleMeshHandles(Set<Handle<D3DMesh>>& handles) const;
    // Whether the object casts environment-light shadows this frame (false with casting off).
    bool PrepareForShadowCasting(int32_t programGeneration);
    // Whether the line generation treats the object as writing depth.
    bool WritesDepthForAlpha() const;

    // ---- animated values (the animation manager's) ----------------------------------------------
    // Routes one animated texture value of the controller into the object; the reference is
    // emptied in every case. False when the object keeps nothing of it.
    bool AddAnimationValues(PlaybackController* pController, Ptr<AnimationValueInterfaceBase>& value);
    // Vertex animation takes nothing here: the out pointer is nulled.
    bool AddVertexAnimationValues(PlaybackController* pController, AnimationMixerBase** ppMixer);
    // Takes the controller's contributions out of every mixer the object holds.
    void SetAnimatedValuesContext(PlaybackController* pController);
    // Publishes the animated texture channels as keys of the agent's runtime property set.
    void WriteAnimatedTextureValues();

    // ---- key setters (bound in SetAgent; see RenderObject_MeshKeys.cpp) --------------------------
    void SetMeshList(const DCArray<Handle<D3DMesh>>& meshes);
    void SetCameraFacing(bool value) { mbCameraFacing = value; }
    void SetCameraFacingType(CameraFacingTypes value) { mCamFacingType = value; }
    void SetGlobalScale(float value);
    void SetAxisScale(const Vector3& value);
    void SetZTest(bool value);
    void SetZWrite(bool value);
    void SetZWriteAlpha(bool value) { mbZWriteAlpha = value; }
    void SetZ3DAlpha(bool value) { mbZ3DAlpha = value; }
    void SetTextureOverrides(const Map<String, String>& overrides);
    void SetConstantAlpha(float value);
    void SetConstantAlphaMultiply(float value);
    void SetColorWrite(bool value);
    void SetForceAsAlpha(bool value) { mbForceAsAlpha = value; }
    void SetZFunc(ZTestFunction value);
    void SetCulling(bool value) { mbCulling = value; }
    void SetMotionBlurEnabled(bool value) { mbMotionBlurEnabled = value; }
    void SetRenderToonOutline(bool value) { mbRenderToonOutline = value; }
    void SetToonOutlineColor(const Color& value) { mToonOutlineColor = value; }
    void SetOverrideToonOutlineColor(bool value) { mbOverrideToonOutlineColor = value; }
    void SetNPRLineFalloff(float value) { mNPRLineFalloff = value; }
    void SetNPRLineBias(float value) { mNPRLineBias = value; }
    void SetNPRLineFalloffBiasOverride(float value) { mNPRLineFalloffBiasOverride = value; }
    void SetNPRLineAlphaFalloff(float value) { mNPRLineAlphaFalloff = value; }
    void SetNPRLineAlphaBias(float value) { mNPRLineAlphaBias = value; }
    void SetNPRLineAlphaFalloffBiasOverride(float value) { mNPRLineAlphaFalloffBiasOverride = value; }
    void SetFXColorActive(bool value);
    void SetEmissionColor(const Color& value);
    void SetColorCorrection(float value);
    void SetForceWriteLinearDepth(bool value);
    void SetAfterPostEffects(bool value);
    void SetStatic(bool value);
    void SetMaskWrite(const EnumRenderMaskWrite& value);
    void SetMaskTest(const EnumRenderMaskTest& value);
    void SetDisableLightBake(bool value);
    void SetBrushScale(float value);
    void SetBrushNearDetailBias(float value);
    void SetBrushFarDetailBias(float value);
    void SetBrushScaleByVertex(bool value);
    void SetBrushForceEnable(bool value);
    void SetLightEnvEnable(bool value);
    void SetLightEnvReflectionEnable(bool value);
    void SetLightEnvNode(const Symbol& name);
    void SetLightEnvIntensity(float value);
    void SetLightEnvReflectionIntensity(float value);
    void SetAutoFocusEnable(bool value);
    void SetLODScale(float value) { mLODScale = value; }
    void SetLODBias(int32_t value) { mLODBias = value; }
    void SetMaterialTime(float value);
    void SetDiffuseColor(const Color& value);
    void SetEnvLightGroup(const EnumQXLightEnvGroup& value);
    void SetEnvLightShadowCastGroups(const FlagsQXLightEnvGroupSet& value);
    void SetEnvLightShadowCastEnable(bool value) { mbEnvLightShadowCastEnable = value; }
    void SetSceneLightmapData(const MeshSceneLightmapData& data);
    void SetCinLightRig(const Symbol& name);

    // ---- derived state ---------------------------------------------------------------------------
    void UpdateObjectScale();
    void UpdateMaterialAlphaMode();
    void RecomputeLightEnvMask();

    // ---- fields ------------------------------------------------------------------------------------
    Handle<D3DMesh> mhMesh;
    DCArray<Handle<D3DMesh>> mMeshList;
    DCArray<MeshInstance> mMeshInstanceList;
    Ptr<Agent> mpAgent;
    DCArray<TextureInstance> mTextureInstances;
    DCArray<QXMaterialInstance> mMaterialInstances;
    DCArray<LightGroupInstance> mLightGroupInstances;
    DCArray<QXLightEnvGroupInstance> mLightEnvGroupInstances;
    DCArray<LegacyTextureAnimatedValues> mLegacyTextureAnimatedValues;
    Ptr<QXGFXResource> mpObjectUniformBuffer;
    Ptr<QXGFXResource> mpMaterialUniformBuffer;
    Set<Handle<PropertySet>> mPropertySetParents;
    float mLODScale = 1.0f;
    int32_t mLODBias = 0;
    int32_t mQualityLevel = 4;
    Sphere mBoundingSphere;
    BoundingBox mBoundingBox;
    BoundingBox mSkeletonBoundingBox; // the bounds the skeleton job may widen
    bool mbDraw = true;
    bool mbCameraFacing = false;
    CameraFacingTypes mCamFacingType;
    bool mbZTest = true;
    bool mbZWrite = true;
    bool mbZWriteAlpha = false;
    bool mbZ3DAlpha = false;
    ZTestFunction mZFunc;
    bool mbColorWrite = true;
    bool mbCulling = true;
    bool mbForceAsAlpha = false;
    bool mbHasGlow = false;
    bool mbHasAlpha = false;
    float mObjectScale = 1.0f;
    Vector3 mAxisScale{1.0f, 1.0f, 1.0f};
    Vector3 mScale{1.0f, 1.0f, 1.0f};
    float mMaxScale = 1.0f;
    bool mbScaledUp = false;
    Color mConstantEmission{0.0f, 0.0f, 0.0f, 1.0f}; // rgb: emission; the fourth: colour correction
    EnumRenderMaskWrite mMaskWrite{{}, 1};           // "None"
    EnumRenderMaskTest mMaskTest{{}, 1};             // "None"
    bool mbDisableLightBake = false;
    bool mbDrawnInMainView = true;
    float mMaterialTime = 0.0f;
    Color mDiffuseColor{0.0f, 0.0f, 0.0f, 1.0f};
    Map<Symbol, Symbol> mLightGroups;
    Symbol mLightEnvNodeName;
    Ptr<Node> mpLightEnvNode;
    Vector3 mLightEnvSamplePosition{0.0f, 0.0f, 0.0f};
    MeshLightEnvSample* mpLightEnvData = nullptr; // owned; made on first sampling
    float mLightEnvIntensity = 0.0f;
    float mLightEnvReflectionIntensity = 0.0f;
    bool mbLightEnvEnable = false;
    bool mbLightEnvReflectionEnable = false;
    Symbol mCinLightRigName;
    CinematicLightRig* mpCinLightRig = nullptr;
    uint32_t mEnvLightShadowGroupMask = 0;
    EnumQXLightEnvGroup mEnvLightGroup{{}, 0};
    FlagsQXLightEnvGroupSet mEnvLightShadowCastGroups;
    bool mbEnvLightShadowCastEnable = true;
    bool mbCastShadows = false;
    bool mbReceiveShadowsNew = true;
    bool mbRecieveShadowsDecal = false;
    bool mbRecieveShadowsDoublesided = false;
    float mRecShadowsIntensity = 1.0f;
    bool mbMotionBlurEnabled = true;
    bool mbFXColorActive = false;
    bool mbRenderToonOutline = true;
    bool mbOverrideToonOutlineColor = false;
    Color mToonOutlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mNPRLineFalloff = 25.0f;
    float mNPRLineBias = 0.0f;
    float mNPRLineFalloffBiasOverride = 0.0f;
    float mNPRLineAlphaFalloff = 25.0f;
    float mNPRLineAlphaBias = 0.0f;
    float mNPRLineAlphaFalloffBiasOverride = 0.0f;
    bool mbAfterPostEffects = false;
    bool mbForceWriteLinearDepth = false;
    float mBrushScale = 1.0f;
    float mBrushNearDetailBias = 0.0f;
    float mBrushFarDetailBias = 0.0f;
    bool mbBrushForceEnable = false;
    bool mbBrushScaleByVertex = false;
    float mAlphaStreamValue = -1.0f;
    float mAlphaMultiply = 1.0f;
    bool mbConstantAlpha = false;
    bool mbPreparedToDraw = false;
    int32_t mLastSkeletonFrame = -1;
    int32_t mLastPartialSkeletonFrame = -1;
    void* mpSkeletonJob = nullptr;
    WeakPtr<Camera> mLastMainCamera;
    int32_t mMotionBlurHoldFrames = 0;
    Transform mTransform;
    Matrix4 mWorldMatrix;
    Matrix4 mInverseWorldMatrix;
    Matrix4 mPrevWorldMatrix;
    int32_t mTransformState = 1;
    Flags mDebugRender{1};
    bool mbDebugRenderBoneBounds = false;
    bool mbShowNormals = false;
    bool mbShowTangents = false;
    bool mbShowBitangents = false;
    bool mbShowBounds = false;
    Map<Symbol, Handle<QXTexture>> mTextureOverrides;
    Map<int32_t, Handle<QXTexture>> mTextureKeyOverrides;

    // ---- meshrender: culling, skeleton hand-off and per-view render ----
    // Hold of the velocity output after a camera cut, in renders.
    static constexpr int32_t kMotionBlurHoldFrames = 40;
    // Views past this many culling views have no bit in the mask: they count as visible.
    static constexpr int32_t kMaxCulledViews = 64;
    // The matrix of the skeleton's "root" node (its local transform) when the skeleton has one.
    static bool GetRootNodeMatrix(SkeletonInstance* pSkeleton, Matrix4& out);
    // The velocity decision of one render: whether the draws write velocity this frame, given the
    // main view (null: none) and its camera. Counts the hold down and sets it on a cut.
    bool DecideVelocity(const RenderView* pMainView, Camera* pMainCamera);
    // What the view loop of a render reads besides the views, and what it finds.
    struct MeshViewLoopInput
    {
        const uint64_t* mpVisibility = nullptr; // the culling mask (null: every culled view visible)
        const Matrix4* mpDrawBase = nullptr;    // planes of culled views go into this space
        Vector3 mWorldCenter;                   // the bounding-sphere centre in world space
        uint32_t mRigFlags = 0;                 // ORed into every context's flags
        const ObjectRenderValues* mpValues = nullptr;
    };
    struct MeshViewLoopResult
    {
        const RenderView* mpMainView = nullptr;
        const CameraViewValues* mpMainCamera = nullptr;
        const CameraViewValues* mpReferenceCamera = nullptr;
        float mReferenceDistance = 0.0f;
        int32_t mMainViewIndex = -1;
        int32_t mCount = 0;
        bool mbOnlySecondary = true;
    };
    // One context per visible view into pContexts (room for every view of the list); the count.
    int32_t BuildViewContexts(const RenderViewChain& views, const MeshViewLoopInput& input, LinearHeap& heap,
                              RenderFrameUpdateList& updates, MeshViewContext* pContexts, MeshViewLoopResult& result);
    // Marks the context camera facing and gives it a view parameter group with its own object
    // block (the world matrix facing the view's camera).
    void FillCameraFacingBlock(MeshViewContext& out, const CameraViewValues& camera, const ObjectRenderValues& values,
                               LinearHeap& heap, RenderFrameUpdateList& updates);
    // Each mesh instance's row of the skeleton's joint requests takes the bone list of the level of
    // detail the projection chooses for its mesh; then the pending joints are posed.
    void ChooseSkeletonLODs(SkeletonInstance& skeleton, const MeshLODProjection& projection);
    // The program generation the object's programs were resolved for (ResolvePrograms' role).
    int32_t mProgramGeneration = -1;

    // ---- meshdraws: GPU preparation and batch draws ----
    // Bone matrices for this frame: palette 0 for the compute skinning dispatch, else one
    // parameter group per palette into pSkinningGroups (the caller's array of the palette count).
    void DispatchSkinning(const RenderContext& context, MeshInstance& instance, EffectParameterGroup** pSkinningGroups,
                          SkeletonInstance* pSkeleton);
    // One "BufferSkinning" group per local-transform palette and view, into each scratch record.
    void UploadLocalTransforms(const RenderContext& context, const QXMeshData& meshData, MeshViewScratch* pScratch,
                               MeshViewContext* pViews, int32_t viewCount);
    // The fourteen program slots of one triangle set; false when a pass the material has found no
    // program. The bits of the slots filled are ORed into passMask.
    bool ResolveTriangleSetPrograms(MeshInstance& instance, TriangleSetInstance& set, const QXMeshData& meshData,
                                    const QXMeshBatch& batch, QXMaterialInstance* pMaterial, int32_t effectQuality,
                                    bool lightmapped, uint32_t& passMask);
    // The draws (and line dispatches) of one batch in every view that takes it.
    void EmitBatchDraws(const RenderContext& context, MeshBatchDrawArgs& args);
    // Queues this frame's CPU skinning of the instance into its output buffer in the vertex state,
    // from the skeleton's skinning matrices.
    void StartCPUSkinning(RenderFrameUpdateList& updates, MeshInstance& instance, MeshVertexStateInstance& vertexState,
                          SkeletonInstance* pSkeleton);
    // The material instance a batch's material index names through the instance's map; null when
    // either index is out of range.
    QXMaterialInstance* FindBatchMaterialInstance(const MeshInstance& instance, int32_t materialIndex);

    uint32_t mProgramPassMask = 0;      // the OR of every instance's resolved program slots
    bool mbProgramsLightmapped = false; // the lightmap flag the programs were resolved with
    bool mbReportedBadMeshData = false; // one report of out-of-range indices per object

    // ---- meshupdate: the instance data of the mesh update ----
    static constexpr int32_t kLightEnvSlotCount = 6;
    // The mesh batch buffer's slot per batch: BufferMeshBatch in words, rounded up to 64 (256 bytes).
    static constexpr uint32_t kMeshBatchSlotWords = 64;
    // What a material instance's set-up is asked for: the variant and the see-through state.
    int32_t GetMaterialVariant() const { return mQualityLevel != 0 ? 1 : 0; }
    bool IsConstantAlphaBlended() const;
    // The resolved light-environment group of a material (-1: the object's), clamped to 0..16, or
    // -2 for none.
    int32_t ResolveLightEnvGroup(int32_t materialGroup) const;
    // Collects the loaded meshes the handles name, touching each and starting the load of a missing
    // one; false when one of them failed to load.
    bool CollectWantedMeshes(Set<D3DMesh*>& wanted);
    bool NeedsInstanceRebuild(const Set<D3DMesh*>& wanted);
    // The agent's property set as a handle (empty without an agent).
    Handle<PropertySet> GetAgentPropsHandle() const;
    int32_t mLightEnvSlots[kLightEnvSlotCount] = {-1, -1, -1, -1, -1, -1}; // assignment index per group
    Ptr<QXEffectParameterBuffer> mpMeshBatchBuffer;
    BinaryBuffer mMaterialParameterData; // the material instances' groups, stage mirrors and extra words
    uint32_t mMaterialFlags = 0;         // the OR of every mesh instance's material flags
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_Mesh>)
{
    return "RenderObject_Mesh";
}
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_Mesh>();

// The engine-wide mesh LOD scale (1 at start): every LOD choice is multiplied by it. The setter
// stores 0 for negative values and NaN, and at most 1000.
float GetGlobalLODScale();
void SetGlobalLODScale(float scale);

// The texture-instance operations (the record is MeshInstanceRecords.h's).
// The texture, resolved (loading on demand) and cached on first use; a cached texture tells the
// instance when it goes. Null while the texture is missing.
QXTexture* GetTextureInstanceTexture(MeshTextureInstance& instance);
// The texture went: the cache is dropped and the owner refreshes its texture bindings.
void OnTextureInstanceUnloaded(MeshTextureInstance& instance);
// Leaves the cached texture's listeners, releases the handle and forgets the owner.
void ReleaseTextureInstance(MeshTextureInstance& instance);
