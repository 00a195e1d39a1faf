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
#include "core/text/Symbol.h"
#include "mesh/MeshInstanceRecords.h"
#include "mesh/MeshKeyTypes.h"
#include "render/RenderContainers.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/NodeListener.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Camera;
class CinematicLightRig;
class Node;
class PropertySet;
class QXTexture;
class Scene;
struct MeshLightEnvSample;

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

    // Enters the scene's render-object list (category 1, appended); every field at its default.
    explicit RenderObject_Mesh(Scene* pScene);
    ~RenderObject_Mesh() override;

    // Attaches the object to its agent: node listening, the agent's transform, and every module
    // key bound to its setter and fired once.
    virtual void SetAgent(Agent* pAgent);

    // ---- render-object operations ----------------------------------------------------------------
    void* GetObjectPointer() override { return this; }

    // Brings the object up to date for drawing. STAND-IN until the mesh update lands: it makes no
    // mesh instance and answers that it is done.
    bool Update();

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
    EnumRenderMaskWrite mMaskWrite;
    EnumRenderMaskTest mMaskTest;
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
    EnumQXLightEnvGroup mEnvLightGroup;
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
