#pragma once

// The rules the mesh render object's GPU preparation and batch draws follow, as small pure
// functions so that each can be checked alone: the projected size and level-of-detail choice, the
// sort layer of a blend mode, the line-vertex multiplier of a material, the 3x4 bone rows, the
// per-batch frustum test, the render state of a triangle set, and the plan of one batch's draws in
// one view (which pass, which state fields, which sort key and program slot). The plan is what
// RenderObject_Mesh::EmitBatchDraws turns into draw records; it allocates nothing.
//
// Also the per-view scratch record one PrepareGPU call keeps for each view context.

#include <cstdint>

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "render/states/RenderStateBlock.h"

class EffectParameterGroup;
class QXGFXBuffer;
class QXGFXVertexState;
class QXMeshData;
class QXTexture;
class SkeletonInstance;
struct Matrix4;
struct Quaternion;
struct MeshInstance;
struct MeshLODInstance;
struct MeshLODProjection;
struct MeshObjectDrawRecord;
struct MeshTriangleSetInstance;
struct MeshViewContext;
struct QXEffectProgram;
struct QXMeshBatch;
struct QXMeshLOD;
struct QXMeshTexCoordTransform;

// ---- level of detail ----------------------------------------------------------------------------
// The pixel size of a sphere of the radius under the projection triple: the screen size when the
// sphere fills the view (radius x k at 0.999 or more), else tan(asin(max(radius x k, 0))) x s x h.
float GetMeshProjectedSize(float radius, const MeshLODProjection& projection);

// The level to draw, or -1 when nothing is drawn (the object is smaller than a pixel, the level has
// no primitives, or a level past the first has a pixel size below 1). Without a positive k the
// candidate is level 0; a projected size that is not a number also takes level 0. The object's
// bias is added and the result clamped to the levels there are. -1 for mesh data without levels.
int32_t ChooseMeshLOD(const QXMeshData& meshData, const MeshLODProjection& projection, float lodScale,
                      float globalScale, int32_t bias);

// ---- material rules -------------------------------------------------------------------------------
// 2 for blend modes 1 and 5 to 9, 1 for 2 to 4 and 10 to 14, 0 otherwise; 2 whenever translucent.
int32_t GetBlendModeSortLayer(int32_t blendMode, bool translucent);

// Material-instance line kinds (its mFlags), each counting only when the material's flags
// (mMaterialFlags) ask for lines (bit 0x800).
constexpr uint32_t kMeshMaterialLineBit = 0x800;
// The line kinds as draw-flag bits: creases 0x200000, boundaries 0x400000, jagged 0x800000, smooth
// 0x1000000; 0 when the material asks for no lines.
uint32_t GetMeshLineKindFlags(uint32_t instanceFlags, uint32_t materialFlags);
// Line vertices per triangle: 36 with sharp (creases, boundaries, jagged) and smooth lines, 18 with
// sharp only, 12 with smooth only, 18 with neither.
int32_t GetMeshLineVertexMultiplier(uint32_t instanceFlags, uint32_t materialFlags);

// The blend class of a blend mode, as the material passes name them: bit 0 alpha test (the mode
// asks for the alpha-test feature), bit 1 blending (the mode's state blends).
int32_t GetMeshBlendModeClass(int32_t blendMode);
// The effect type material pass p (0 to 13) is drawn with; -1 when none.
int32_t GetMeshPassEffectType(int32_t pass);

// ---- bones and local transforms -------------------------------------------------------------------
// The camera-facing matrices of local-transform entries of type 1, 2 and 3 (out[0..2]) from the
// camera's world matrix: the camera's own basis, the basis turned about the world up axis only, and
// about the object's rotated up axis only; each scaled by the axis scale first. A facing that has
// no horizontal direction left (looking straight along the axis) keeps the camera's own basis.
void BuildMeshCameraFacing(const Matrix4& cameraWorld, const Quaternion& objectRotation, const Vector3& axisScale,
                           Matrix4 (&out)[3]);

// The reciprocal of each axis of the scale; an axis of 0 stays 0 (a flat object, not infinity).
Vector3 GetMeshInverseAxisScale(const Vector3& scale);

// ---- culling ----------------------------------------------------------------------------------------
// Whether one of the six object-space planes leaves the sphere (centre and radius scaled by S)
// wholly behind it: a S cx + b S cy + c S cz + d < -S r.
bool IsMeshSphereOutsidePlanes(const Vector4 (&planes)[6], const Vector3& center, float radius, float scale);

// ---- render state ---------------------------------------------------------------------------------
// "Render Mask Write" and "Render Mask Test" values.
constexpr int32_t kMeshMaskNone = 1;
constexpr int32_t kMeshMaskSet = 2;
constexpr int32_t kMeshMaskClear = 3;

struct MeshTriangleSetStateInputs
{
    int32_t mBlendMode = 0;
    bool mbZTest = true;
    int32_t mZFunc = 4;
    bool mbTwoSided = false;
    bool mbToonOutline = false;
    int32_t mMaskWrite = kMeshMaskNone;
    int32_t mMaskTest = kMeshMaskNone;
};
// The triangle set's state block from the default one; the blend mode's feature bits are ORed into
// the draw-flag word (never cleared).
QXRenderStateBlock BuildMeshTriangleSetState(const MeshTriangleSetStateInputs& inputs, uint32_t& drawFlags);

// ---- the draws of one batch in one view -----------------------------------------------------------
// Draw-flag bits this plan writes.
constexpr uint32_t kMeshDrawFlagAlphaTest = 0x4000;
constexpr uint32_t kMeshDrawFlagLinearDepthFetch = 0x40000;
constexpr uint32_t kMeshDrawFlagLineDepthAlphaTest = 0x2000000;
constexpr uint32_t kMeshDrawFlagLineStencilMaskTest = 0x4000000;

// Program slots of a triangle set.
enum MeshProgramSlot : int32_t
{
    eMeshSlot_Main = 0,
    eMeshSlot_DepthMask = 1,
    eMeshSlot_PrePassNormals = 3,
    eMeshSlot_ShadowCaster = 6,
    eMeshSlot_Glow = 7,
    eMeshSlot_ToonOutline = 8,
    eMeshSlot_ExtraPass = 9,
    eMeshSlot_LinearDepth = 10,
    eMeshSlot_LineGeneration = 11,
    eMeshSlot_LinesAfterMain = 12,
    eMeshSlot_LinesAfterPrePass = 13,
    eMeshSlot_Count = 14,
};

struct MeshBatchDrawInputs
{
    uint32_t mPassFlags = 0; // the view's pass flags ANDed with the batch set's rule
    int32_t mMainPass = 5;   // 5 opaque, 6 translucent, 7 after post effects
    int32_t mViewKind = 0;
    int32_t mQualityLevel = 0;
    bool mbCapability7 = false; // the device's; read only with a line index
    bool mbTranslucent = false;
    bool mbAlphaDepthWrite = false;
    bool mbZ3DAlpha = false;
    bool mbZWrite = true;
    bool mbColorWrite = true;
    bool mbAfterPostEffects = false;
    bool mbReceiveShadowsDecal = false;
    bool mbShadowMaterial = false;
    bool mbLinearDepthAlpha = false;
    bool mbToonOutline = false;
    bool mbGlowMaterial = false;
    bool mbExtraPass = false;      // the object draw record asks for the view-kind-0 extra pass
    bool mbPrePassNormals = true;  // the pre-pass draws with slot 3 (else slot 1)
    bool mbLineVertices = false;   // the view's scratch record holds this batch's line vertices
    bool mbShadowIndirect = false; // shadow culling gave the view indirect arguments
    int32_t mMaskWrite = kMeshMaskNone;
    int32_t mMaskTest = kMeshMaskNone;
    uint32_t mLightEnvMode = 0; // the stencil word's light-environment part
    int32_t mLineIndex = -1;
    int32_t mBatchIndex = 0;
    int32_t mBlendMode = 0;
    int32_t mLayer = 0;
    int32_t mRenderLayer = 0;
    int32_t mOrder = 2;
    float mDistance = 0.0f;
    float mScaledRadius = 0.0f; // the batch sphere's radius times the object's largest scale
    uint32_t mShadowByte = 0;
    uint32_t mViewByte = 0;
    uint32_t mDrawFlags = 0; // already masked by the draw record and the material instance
    uint32_t mFeatureMask = 0xFFFFFFFFu;
    QXRenderStateBlock mState; // the triangle set's block
    // Which program slots hold a program, and the small stable ids the program keys use (every
    // slot set by whoever fills the inputs: left unset when made, as they are filled per batch).
    uint32_t mSlotMask = 0;
    uint64_t mSlotProgramIds[eMeshSlot_Count];
    // Or the set's program table itself (eMeshSlot_Count entries): then the mask and ids above are
    // not read, and a slot is looked at only by a draw that needs it.
    const QXEffectProgram* const* mpSlotPrograms = nullptr;
    uint64_t mGeometryId = 0;
};

// Left unset when made: the plan writes every field of each draw it lists, and a batch's array of
// twelve is made for every batch drawn, so clearing it first would be paid each time.
struct MeshBatchDraw
{
    MeshBatchDraw() {}

    char mStep; // 'a' .. 'm'
    int32_t mPassType;
    int32_t mProgramSlot;
    uint64_t mSortKey;
    uint32_t mDrawFlags;
    union
    {
        QXRenderStateBlock mState;
    };
    bool mbLines;             // line vertices, indirect record 20 x line index, primitive kind 5
    bool mbShadowInstances;   // the start-instance group (shadow views of kind 2 or 4)
    uint32_t mIndirectOffset; // bytes
};

constexpr int32_t kMeshBatchDrawCapacity = 12;
// Fills `out` in the order the draws are added; the count made.
int32_t PlanMeshBatchDraws(const MeshBatchDrawInputs& inputs, MeshBatchDraw (&out)[kMeshBatchDrawCapacity]);
// Whether the depth pre-pass writes normals (program slot 3 rather than 1): when the scene draws
// brushes, when there is no linear-depth pass to take them from, or when ambient occlusion is on
// and reconstructs its normals from that pre-pass (normals type 0). The occlusion setting is the
// view camera's when the view has one, else the scene's (-1 values: neither is known).
struct MeshPrePassNormalsInputs
{
    bool mbBrush = false;
    bool mbLinearDepth = true;
    bool mbHBAOEnabled = false;
    int32_t mHBAONormalsType = -1;
};
inline bool MeshPrePassWritesNormals(const MeshPrePassNormalsInputs& inputs)
{
    return inputs.mbBrush || !inputs.mbLinearDepth || (inputs.mbHBAOEnabled && inputs.mHBAONormalsType == 0);
}

// Small stable ids for program sort keys, placed in bits 8 to 25 as the key makers read them: the
// program's effect type, static and dynamic sets folded together, never its address.
uint64_t GetMeshProgramSortId(const QXEffectProgram* program);
// The geometry's: the mesh name's hash and the vertex-state index.
uint64_t GetMeshGeometrySortId(uint64_t meshNameCrc, int32_t vertexStateIndex);

// ---- per-view scratch ------------------------------------------------------------------------------
// One per view context for one PrepareGPU call (zeroed; lives in the thread's temporary buffer).
struct MeshViewScratch
{
    EffectParameterGroup** mpSkinningGroups = nullptr;       // one per bone palette
    EffectParameterGroup** mpLocalTransformGroups = nullptr; // one per local-transform palette
    EffectParameterGroup** mpLineGroups = nullptr;           // one per batch of set 0
    QXGFXVertexState** mpLineVertices = nullptr;             // one per batch of set 0
    QXGFXBuffer* mpIndirectArgs = nullptr;
    QXGFXBuffer* mpShadowIndirectArgs = nullptr;
    QXGFXBuffer* mpStartInstances = nullptr;
    EffectParameterGroup* mpStartInstanceGroup = nullptr;
    int32_t mLineCount = 0;
    int32_t mVertexOffset = 0;
};

// ---- the batch parameter block --------------------------------------------------------------------
constexpr int32_t kMeshBatchBlockFloats = 26; // 104 bytes
// Lightmap and shadow-map transforms from the textures of the batch's two slots (scale 1, offset 0
// without one), the mesh data's four texture-coordinate transforms and the lightmap intensity (the
// slot-0 texture's HDR scale when there is one), then a zero.
void FillMeshBatchBlock(float (&out)[kMeshBatchBlockFloats], const QXTexture* slot0, const QXTexture* slot1,
                        const QXMeshTexCoordTransform* transforms, float lightmapIntensity);

// ---- what one batch's draws are made from -----------------------------------------------------------
struct MeshBatchDrawArgs
{
    // Made once per batch: a constructor of its own sets the fields one by one, which the compiler
    // drops where the caller sets them again, rather than clearing the whole record first.
    MeshBatchDrawArgs() noexcept {}

    int32_t mSetIndex = 0; // 0: every pass flag but 0x1000; 1: only 0x1000
    MeshInstance* mpInstance = nullptr;
    MeshLODInstance* mpLODInstance = nullptr;
    const QXMeshLOD* mpLOD = nullptr;
    const QXMeshData* mpMeshData = nullptr;
    EffectParameterGroup* mpLightmapGroup = nullptr;
    int32_t mBatchIndex = 0;
    const QXMeshBatch* mpBatch = nullptr;
    MeshTriangleSetInstance* mpTriangleSet = nullptr;
    MeshObjectDrawRecord* mpDrawRecord = nullptr;
    EffectParameterGroup** mpSkinningGroups = nullptr;
    int32_t mSkinningGroupCount = 0;
    MeshViewScratch* mpScratch = nullptr;
    MeshViewContext* mpViews = nullptr;
    int32_t mViewCount = 0;
    SkeletonInstance* mpSkeleton = nullptr;
    int32_t mOrder = 2;
};

// The pass-flag rule of a batch set.
constexpr uint32_t kMeshShadowSetPassFlag = 0x1000;
inline uint32_t GetMeshBatchSetRule(int32_t setIndex)
{
    return setIndex == 0 ? ~kMeshShadowSetPassFlag : kMeshShadowSetPassFlag;
}
