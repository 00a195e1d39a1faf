#pragma once

// The plain records one frame of rendering is described by: the graph holds scene records, each
// scene record its views, camera-view records and passes; a view runs an ordered list of passes and
// sub-view links; a pass holds its draw and dispatch records. Everything lives on the frame slot's
// linear heap and dies with its reset: nothing is freed one by one. The game thread builds a graph,
// the render thread executes it (RenderGraphExecution.h); one thread touches a graph at a time.

#include "render/RenderTargetIDSet.h"
#include "render/RenderViewport.h"
#include "render/effects/DrawParameters.h"
#include "render/frame/SceneParameterBlock.h"
#include "render/states/RenderStateBlock.h"

#include "core/math/Vector4.h"

#include <cstdarg>
#include <cstdint>

class EffectParameterGroup;
class LinearHeap;
class QXGFXBuffer;
class QXGFXVertexState;
class QXTexture;
class RenderFrameGraph;
class RenderFrameTargets;
class Scene;
struct CameraViewValues;
struct DebugDrawParams;
struct Vector2;
struct QXEffectProgram;
struct RenderPass;
struct RenderSceneRecord;
struct RenderView;

// An intrusive doubly linked list with a count; the links are members of the records.
template <class T, T* T::*Prev, T* T::*Next>
struct RenderRecordList
{
    T* mpHead = nullptr;
    T* mpTail = nullptr;
    uint32_t mCount = 0;

    void Append(T* record)
    {
        record->*Prev = mpTail;
        record->*Next = nullptr;
        if (mpTail != nullptr)
            mpTail->*Next = record;
        else
            mpHead = record;
        mpTail = record;
        ++mCount;
    }
    void Prepend(T* record)
    {
        record->*Prev = nullptr;
        record->*Next = mpHead;
        if (mpHead != nullptr)
            mpHead->*Prev = record;
        else
            mpTail = record;
        mpHead = record;
        ++mCount;
    }
    void Clear()
    {
        mpHead = nullptr;
        mpTail = nullptr;
        mCount = 0;
    }
};

// Run before the first and after the last entry of a view, or around a pass's records, with the
// executing view and the frame number.
using RenderGraphCallback = void (*)(RenderView& view, uint32_t frameNumber, void* data);

struct RenderGraphCallbackList
{
    struct Node
    {
        Node* mpNext = nullptr;
        RenderGraphCallback mFunction = nullptr;
        void* mpData = nullptr;
    };
    Node* mpHead = nullptr;
    Node* mpTail = nullptr;
    uint32_t mCount = 0;

    // False, nothing added, without memory.
    bool Add(LinearHeap& heap, RenderGraphCallback function, void* data);
    // Runs every callback in order, then empties the list.
    void RunAndClear(RenderView& view, uint32_t frameNumber);
};

// Render target ids a view or pass reads; each counted one use when added.
struct RenderTargetDependencyList
{
    struct Node
    {
        Node* mpNext = nullptr;
        int32_t mID = -1;
    };
    Node* mpHead = nullptr;
    Node* mpTail = nullptr;
    uint32_t mCount = 0;
};

constexpr int32_t kRenderPassTypeCount = 17; // typed passes 0..16
constexpr int32_t kRenderPassTypeNone = 17;

// A draw record. Without geometry, without a program or with a program not ready it is skipped;
// primitive kind 0 is never issued.
struct DrawCall
{
    uint64_t mSortKey = 0;
    uint64_t mStreamOverride = 0;
    DrawCall* mpNext = nullptr;
    DrawParameters mParameters;
    const DrawParameters* mpPassParameters = nullptr;
    QXGFXVertexState* mpGeometry = nullptr;
    QXGFXBuffer* mpIndexBuffer = nullptr;
    // When set, the draw's counts come from this argument buffer (written on the GPU), from the
    // record at mIndirectOffset bytes.
    QXGFXBuffer* mpIndirectBuffer = nullptr;
    const QXEffectProgram* mpProgramSet = nullptr;
    QXRenderStateBlock mRenderState;
    uint32_t mVisibilityIndex = 0xFFFFFFFFu;
    int32_t mBaseVertex = 0;
    uint32_t mFirst = 0;
    uint32_t mIndirectOffset = 0;
    uint16_t mCount = 0;
    uint16_t mInstanceCount = 0;
    uint16_t mMinVertex = 0;
    uint16_t mMaxVertex = 0xFFFF;
    uint8_t mInputVariant = 0;
    uint8_t mProgramIndex = 0;
    uint8_t mPrimitiveKind = 0;

    void SetPrimitiveRange(uint8_t primitiveKind, uint32_t first, uint16_t count, uint16_t instanceCount);
    void SetVertexRange(uint16_t minimum, uint16_t maximum);
    // The draw key without depth (DrawSortKeys.h).
    void SetSortKey(int32_t layer, int32_t priority, int32_t order);
};

// A compute record: thread counts per axis (groups from the program's group size), or an
// indirect argument buffer.
struct DispatchCall
{
    uint64_t mSortKey = 0;
    DispatchCall* mpNext = nullptr;
    DrawParameters mParameters;
    const DrawParameters* mpPassParameters = nullptr;
    QXGFXBuffer* mpIndirectBuffer = nullptr;
    const QXEffectProgram* mpProgramSet = nullptr;
    uint32_t mVisibilityIndex = 0xFFFFFFFFu;
    uint32_t mIndirectOffset = 0;
    uint32_t mProgramIndex = 0;
    uint32_t mThreadCounts[3] = {1, 1, 1};
};

struct RenderViewParams
{
    const CameraViewValues* mpCamera = nullptr; // null: the view gets a default camera of its own
    NormalizedViewport mViewport;
    int32_t mViewportInset = 0;
    int32_t mViewKind = 0; // 0, 6, 7 scene views, 5 debug view, 8 compute only
    DrawParameters mParameters;
    uint32_t mFlags = 0;
    Vector4 mClipPlanes[4];
    uint32_t mClipPlaneCount = 0;
    uint32_t mValueB = 0;
    uint32_t mValueC = 1;
    uint32_t mVisibilityBitCount = 0;
    uint8_t mbCull = 1;
    uint8_t mOptionB = 1;
    uint8_t mbEnabled = 1;
};

struct RenderPassParams
{
    NormalizedViewport mViewport;
    uint32_t mRequiredPassTypes = 0;
    uint32_t mAnyPassTypes = 0;
    int32_t mPassType = kRenderPassTypeNone;
    int32_t mStateMode = 2;
    RenderTargetIDSet mTargets;
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mClearDepth = 1.0f;
    uint32_t mClearStencil = 0;
    uint8_t mbClearColor = 0;
    uint8_t mbClearDepth = 0;
    uint8_t mbClearStencil = 0;
    uint32_t mMarkerColor = 0;
    DrawParameters mParameters;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mValue = 0;
    float mDepthRange[2] = {0.0f, 1.0f};
    uint8_t mbBackBuffer = 0;
    uint8_t mbOnceHook = 0;
    uint8_t mbSwapTargets = 0;
    uint8_t mbClearOnTargetChange = 0;
    uint8_t mbUseClearValues = 0;
    uint8_t mbUseOwnViewport = 0;
    uint8_t mbEnabled = 1;

    RenderPassParams() = default;
    // The defaults with a pass type and the state mode that type takes.
    explicit RenderPassParams(int32_t passType);
    // 0 for types 0, 1 and 14; 2 for no type; 1 for every other type and negative ones.
    static int32_t DefaultStateMode(int32_t passType);
};

// What every pass of a scene record drawn with one camera, pixel viewport, depth range, target size
// and clip planes shares: its camera blocks (filled when the frame is finished) and their group.
struct RenderCameraView
{
    RenderCameraView* mpPrev = nullptr;
    RenderCameraView* mpNext = nullptr;
    int32_t mViewKind = 0;
    const CameraViewValues* mpCamera = nullptr;
    RenderViewport mViewport;
    float mDepthRange[2] = {0.0f, 1.0f};
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    Vector4 mClipPlanes[4];
    uint32_t mClipPlaneCount = 0;
    DrawParameters mParameters;
    EffectParameterGroup* mpParameterGroup = nullptr;
    // The uniform storage of its blocks (null: none): "BufferCamera", and "BufferPost" and
    // "BufferBrush" for a scene view of a record with a scene. Filled when the frame is finished.
    float* mpCameraBlock = nullptr;
    float* mpPostBlock = nullptr;
    float* mpBrushBlock = nullptr;
};

// An entry of a view's list: a pass (kind 0) or a sub-view link (kind 1).
struct RenderViewEntry
{
    enum Kind : uint32_t
    {
        eKind_Pass = 0,
        eKind_SubView = 1,
    };
    RenderViewEntry* mpPrev = nullptr;
    RenderViewEntry* mpNext = nullptr;
    uint32_t mEntryKind = eKind_Pass;
};

// Options of a sub-view link: keep the parent's bound targets, restore them afterwards, swap the
// double-buffered colour targets on entry.
struct RenderSubViewOptions
{
    uint8_t mbKeepParent = 0;
    uint8_t mbRestore = 0;
    uint8_t mbSwapOnEntry = 0;
};

struct RenderSubViewLink : RenderViewEntry
{
    RenderSubViewOptions mOptions;
    RenderView* mpView = nullptr;
};

struct RenderPassRecords
{
    DrawCall* mpDraws = nullptr; // newest first
    DispatchCall* mpDispatches = nullptr;
    uint32_t mDrawCount = 0;
    uint32_t mDispatchCount = 0;
};

struct RenderPass : RenderViewEntry
{
    RenderView* mpView = nullptr; // the view it was created in (camera, parameters)
    RenderPass* mpPrevInRecord = nullptr;
    RenderPass* mpNextInRecord = nullptr;
    LinearHeap* mpHeap = nullptr;
    RenderPassParams mParams;
    uint64_t mMarker = 0;
    const char* mpName = "Pass";
    DrawParameters mParameters;
    RenderCameraView* mpCameraView = nullptr;
    RenderPassRecords mRecords;
    RenderViewport mViewport;
    RenderTargetDependencyList mTargetDependencies;
    RenderGraphCallbackList mPrePassCallbacks;
    RenderGraphCallbackList mPostPassCallbacks;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    bool HasRecords() const { return mRecords.mDrawCount != 0 || mRecords.mDispatchCount != 0; }
    void SetName(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Copies the template onto the heap, points it at the pass's parameters and pushes it; null
    // without memory.
    DrawCall* AddDraw(const DrawCall& draw);
    DrawCall* NewDraw(const DrawParameters* parameters = nullptr);
    DispatchCall* AddDispatchCopy(const DispatchCall& dispatch);
    DispatchCall* AddDispatch(const DrawParameters& parameters);
    DispatchCall* NewDispatch();
    bool AddTargetDependency(RenderFrameTargets& targets, int32_t id);
    void AddTargetSetDependencies(RenderFrameTargets& targets, const RenderTargetIDSet& set);
    bool AddPrePassCallback(RenderGraphCallback function, void* data);
    bool AddPostPassCallback(RenderGraphCallback function, void* data);

    // Immediate drawing (DebugDraw.cpp): the draw added, or null when nothing is drawn (culled, no
    // program, no font, no text, no memory).
    // A quad of `size` pixels at `position` (0..1 of the params' target), turned by `angle` radians.
    DrawCall* DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size, float angle);
    // `count` characters of the text (at most its length) from `position` (0..1 of the target).
    DrawCall* DrawString(const DebugDrawParams& params, const Vector2& position, const char* text, int32_t count);
    // The params' texture (or colour) over the whole pass.
    DrawCall* DrawPassQuad(const DebugDrawParams& params, bool keepAspect, bool flipVertically);
    // A full-screen quad with the program and parameters; `sortKey` becomes the draw's key.
    DrawCall* AddFullScreenDraw(const QXEffectProgram* program, const DrawParameters& parameters,
                                const QXRenderStateBlock& state, uint64_t sortKey);
};

// What the main passes of a view (types 3 to 8) are made with.
struct MainPassesRequest
{
    bool mbLightAssignment = false;
    int32_t mLightAssignmentWidth = 0;
    int32_t mLightAssignmentHeight = 0;
    RenderTargetIDSet mTargets;
    uint8_t mbBackBuffer = 0;
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mClearDepth = 1.0f;
    uint32_t mClearStencil = 0;
    uint8_t mbClearColor = 0;
    uint8_t mbClearDepth = 0;
    uint8_t mbClearStencil = 0;
};

// The name a main pass of the type takes ("Main_Compute" ... "Main_AfterAntialiasing", the three
// line passes); null for the types without one.
const char* GetMainPassName(int32_t passType);

struct RenderView
{
    RenderView* mpPrevInFrame = nullptr;
    RenderView* mpNextInFrame = nullptr;
    RenderView* mpPrevInRecord = nullptr;
    RenderView* mpNextInRecord = nullptr;
    LinearHeap* mpHeap = nullptr;
    uint32_t mFrameNumber = 0;
    const char* mpName = "View";
    uint64_t mMarker = 0;
    RenderSceneRecord* mpSceneRecord = nullptr;
    RenderViewParams mParams;
    uint32_t mFlags = 0;
    RenderRecordList<RenderViewEntry, &RenderViewEntry::mpPrev, &RenderViewEntry::mpNext> mEntries;
    uint32_t mPassTypeBits[2] = {0, 0};
    RenderPass* mPassesByType[kRenderPassTypeCount] = {};
    RenderView* mpLightAssignmentView = nullptr;
    uint32_t* mpVisibilityBits = nullptr;
    RenderTargetDependencyList mTargetDependencies;
    RenderGraphCallbackList mPreExecuteCallbacks;
    RenderGraphCallbackList mPostExecuteCallbacks;
    DrawParameters mParameters;
    EffectParameterGroup* mpViewParameterGroup = nullptr;

    static constexpr uint32_t kFlagKind2Or4 = 0x800;
    // A scene's main camera view: the one screen and world texts draw into.
    static constexpr uint32_t kFlagSceneCamera = 0x40;
    static constexpr uint32_t kFlagClipPlanes = 0x400;

    static bool IsSceneKind(int32_t kind) { return kind == 0 || kind == 5 || kind == 6 || kind == 7; }

    void SetName(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A pass in this view, on the record's pass list, not linked anywhere; null without memory.
    RenderPass* CreatePass(const RenderPassParams& params, RenderFrameTargets& targets);
    // Appends the pass to the entries, registers it by type (below 17), sets its type bit and,
    // unless it draws into the back buffer, counts one use of each of its targets.
    void LinkPass(RenderPass* pass, RenderFrameTargets& targets);
    RenderPass* AddPass(const RenderPassParams& params, RenderFrameTargets& targets);
    RenderPass* AddPassTo(RenderView& other, const RenderPassParams& params, RenderFrameTargets& targets);
    RenderView* AddSubView(RenderSubViewOptions options, const RenderViewParams& params);
    RenderView* AddSubViewCopy(RenderSubViewOptions options);
    bool LinkSubView(RenderSubViewOptions options, RenderView* view);
    // Records added to the pass registered for the type; null when there is none.
    DrawCall* AddDraw(int32_t passType, const DrawCall& draw);
    DrawCall* NewDraw(int32_t passType);
    DrawCall* NewDrawWithParams(int32_t passType, const DrawParameters& parameters);
    DispatchCall* AddDispatchCopyInPass3(const DispatchCall& dispatch);
    DispatchCall* AddDispatchInPass3(const DrawParameters& parameters);
    DispatchCall* NewDispatchInPass3();
    RenderPass* GetPass(int32_t passType) const;
    Scene* GetScene() const;
    bool HasPassType(int32_t passType) const;
    bool AddTargetDependency(RenderFrameTargets& targets, int32_t id);
    void AddTargetSetDependencies(RenderFrameTargets& targets, const RenderTargetIDSet& set);
    bool AddPreExecuteCallback(RenderGraphCallback function, void* data);
    bool AddPostExecuteCallback(RenderGraphCallback function, void* data);
    void MarkVisible(uint32_t bit);
    // Passes of types 3 to 8, created here, linked here and named by type; the first (compute)
    // takes the request's clears and clears on target change. The light assignment view first
    // when asked.
    void AddMainPasses(RenderFrameTargets& targets, const MainPassesRequest& request);
    // For scene kinds only: a compute-only sub-view with this view's camera and parameters, with a
    // compute pass of the given size where the device computes at level 0; the existing one when
    // there is one already. Null for other kinds or without memory.
    RenderView* AddLightAssignmentView(RenderFrameTargets& targets, int32_t width, int32_t height);
    // Whether a record with this visibility index takes part in this view.
    bool IsVisible(uint32_t index) const;

    // Every visible software cursor as a billboard in the "Main_Alpha" pass (DebugDraw.cpp).
    void DrawCursors();
    // Mip generation (MipGeneration.cpp): one pass per mip level below the first, each filling its
    // level from the one above. False when the targets know no such id; true otherwise, also when
    // the target has a single level and nothing is added.
    bool GenerateMips(RenderFrameTargets& targets, int32_t targetId, int32_t quality);
    // The same for one slice of an array target, only inside the rectangles (x, y, width, height in
    // 0..1 texture space).
    bool GenerateArrayMips(RenderFrameTargets& targets, int32_t targetId, int32_t slice, const Vector4* rectangles,
                           uint32_t rectangleCount, int32_t quality);
};

// What a scene record is made for.
struct RenderSceneRecordRequest
{
    Scene* mpScene = nullptr;
    int32_t mQualityLevel = 0;
    uint32_t mShadowAtlasResolution = 0;
    uint32_t mbHDR = 0;
    uint32_t mbEnvironmentTexture = 0;
};

struct RenderSceneRecord
{
    RenderSceneRecord* mpPrev = nullptr;
    RenderSceneRecord* mpNext = nullptr;
    LinearHeap* mpHeap = nullptr;
    uint32_t mFrameNumber = 0;
    const char* mpName = "Scene";
    RenderFrameGraph* mpGraph = nullptr;
    QXTexture* mpGoboTexture = nullptr;
    Scene* mpScene = nullptr;
    int32_t mQualityLevel = 0;
    uint32_t mRequest[3] = {0, 0, 0};
    // The values of the record's scene block (SceneRecordParameters.h).
    SceneShaderParams mSceneShaderParams;
    uint32_t mFlags = 0;
    DrawParameters mParameters;
    RenderRecordList<RenderCameraView, &RenderCameraView::mpPrev, &RenderCameraView::mpNext> mCameraViews;
    RenderRecordList<RenderView, &RenderView::mpPrevInRecord, &RenderView::mpNextInRecord> mSceneViews;
    RenderRecordList<RenderPass, &RenderPass::mpPrevInRecord, &RenderPass::mpNextInRecord> mPasses;

    void SetName(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A view of this record, not linked; null without memory.
    RenderView* CreateView(const RenderViewParams& params);
    // The shared camera-view record for the pass's key, made when there is none; null without memory.
    RenderCameraView* FindCameraView(const RenderView& view, const RenderPass& pass);
    // Fills the blocks of every camera-view record, in list order (SceneRecordParameters.cpp).
    void FillCameraViews();
};

using RenderViewList = RenderRecordList<RenderView, &RenderView::mpPrevInFrame, &RenderView::mpNextInFrame>;
using RenderSceneRecordList =
    RenderRecordList<RenderSceneRecord, &RenderSceneRecord::mpPrev, &RenderSceneRecord::mpNext>;

// printf-style into a 1024-byte buffer, copied onto the heap; an error gives "" and no memory the
// fallback.
const char* FormatRecordName(LinearHeap& heap, const char* fallback, const char* format, va_list args);
