#include "render/frame/RenderGraphRecords.h"

#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/SceneRecordParameters.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kNameBytes = 1024;
constexpr int32_t kComputePassType = 3;

template <class T>
T* NewRecord(LinearHeap& heap)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(T)), 8);
    return memory != nullptr ? new (memory) T() : nullptr;
}

bool AddDependency(LinearHeap& heap, RenderTargetDependencyList& list, RenderFrameTargets& targets, int32_t id)
{
    auto* node = NewRecord<RenderTargetDependencyList::Node>(heap);
    if (node == nullptr)
        return false;
    node->mID = id;
    if (list.mpTail != nullptr)
        list.mpTail->mpNext = node;
    else
        list.mpHead = node;
    list.mpTail = node;
    ++list.mCount;
    targets.AddUse(id);
    return true;
}

void AddSetDependencies(LinearHeap& heap, RenderTargetDependencyList& list, RenderFrameTargets& targets,
                        const RenderTargetIDSet& set)
{
    for (const RenderTargetIDSet::Entry& entry : set.mColor)
        AddDependency(heap, list, targets, entry.mID);
    AddDependency(heap, list, targets, set.mDepth.mID);
}

bool SamePlanes(const Vector4* a, const Vector4* b, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < 4; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].w != b[i].w)
            return false;
    return true;
}
} // namespace

namespace
{
// Whether a name's format has no conversion but %s, %d and %%, as the frame's own names have.
bool IsPlainNameFormat(const char* format)
{
    for (const char* f = format; *f != '\0'; ++f)
        if (*f == '%' && *++f != 's' && *f != 'd' && *f != '%')
            return false;
    return true;
}

// A plain format's text, as vsnprintf would write it (a null string as "(null)", cut at the
// buffer's size): the frame names its passes and views every frame, and most of the names are a
// literal with a string or two in it.
void FormatPlainName(char (&text)[kNameBytes], const char* format, va_list args)
{
    size_t length = 0;
    const auto put = [&](const char* piece, size_t count) {
        const size_t room = sizeof(text) - 1 - length;
        count = count < room ? count : room;
        std::memcpy(text + length, piece, count);
        length += count;
    };
    for (const char* f = format; *f != '\0'; ++f)
    {
        if (*f != '%')
        {
            const char* start = f;
            while (f[1] != '\0' && f[1] != '%')
                ++f;
            put(start, static_cast<size_t>(f - start) + 1);
        }
        else if (*++f == '%')
            put("%", 1);
        else if (*f == 's')
        {
            const char* piece = va_arg(args, const char*);
            if (piece == nullptr)
                piece = "(null)";
            put(piece, std::strlen(piece));
        }
        else
        {
            char digits[16];
            const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), va_arg(args, int));
            put(digits, static_cast<size_t>(written.ptr - digits));
        }
    }
    text[length] = '\0';
}
} // namespace

const char* FormatRecordName(LinearHeap& heap, const char* fallback, const char* format, va_list args)
{
    if (format == nullptr)
        return fallback;
    char text[kNameBytes];
    if (IsPlainNameFormat(format))
        FormatPlainName(text, format, args);
    else if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    const size_t length = std::strlen(text);
    auto* name = static_cast<char*>(heap.Alloc(static_cast<int32_t>(length + 1), 1));
    if (name == nullptr)
        return fallback;
    std::memcpy(name, text, length + 1);
    return name;
}

// ---- callbacks ----------------------------------------------------------------------------------

bool RenderGraphCallbackList::Add(LinearHeap& heap, RenderGraphCallback function, void* data)
{
    if (function == nullptr)
        return false;
    Node* node = NewRecord<Node>(heap);
    if (node == nullptr)
        return false;
    node->mFunction = function;
    node->mpData = data;
    if (mpTail != nullptr)
        mpTail->mpNext = node;
    else
        mpHead = node;
    mpTail = node;
    ++mCount;
    return true;
}

void RenderGraphCallbackList::RunAndClear(RenderView& view, uint32_t frameNumber)
{
    Node* node = mpHead;
    mpHead = nullptr;
    mpTail = nullptr;
    mCount = 0;
    for (; node != nullptr; node = node->mpNext)
        node->mFunction(view, frameNumber, node->mpData);
}

// ---- draws --------------------------------------------------------------------------------------

void DrawCall::SetPrimitiveRange(uint8_t primitiveKind, uint32_t first, uint16_t count, uint16_t instanceCount)
{
    mPrimitiveKind = primitiveKind;
    mFirst = first;
    mCount = count;
    mInstanceCount = instanceCount;
}

void DrawCall::SetVertexRange(uint16_t minimum, uint16_t maximum)
{
    mMinVertex = minimum;
    mMaxVertex = maximum;
}

void DrawCall::SetSortKey(int32_t layer, int32_t priority, int32_t order)
{
    mSortKey = MakeDrawSortKeyNoDepth(layer, priority, order);
}

// ---- pass parameters ----------------------------------------------------------------------------

RenderPassParams::RenderPassParams(int32_t passType) : mPassType(passType), mStateMode(DefaultStateMode(passType)) {}

int32_t RenderPassParams::DefaultStateMode(int32_t passType)
{
    if (passType == 0 || passType == 1 || passType == 14)
        return 0;
    return passType == kRenderPassTypeNone ? 2 : 1;
}

// ---- passes -------------------------------------------------------------------------------------

void RenderPass::SetName(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    mpName = FormatRecordName(*mpHeap, mpName, format, args);
    mMarker = 0;
    va_end(args);
}

namespace
{
// Links a record made on the pass's heap as the pass's newest draw.
DrawCall* PushDraw(RenderPass& pass, DrawCall* record)
{
    if (record == nullptr)
        return nullptr;
    record->mpPassParameters = &pass.mParameters;
    record->mpNext = pass.mRecords.mpDraws;
    pass.mRecords.mpDraws = record;
    ++pass.mRecords.mDrawCount;
    return record;
}
} // namespace

DrawCall* RenderPass::AddDraw(const DrawCall& draw)
{
    void* memory = mpHeap->Alloc(static_cast<int32_t>(sizeof(DrawCall)), 8);
    return PushDraw(*this, memory != nullptr ? new (memory) DrawCall(draw) : nullptr);
}

DrawCall* RenderPass::NewDraw(const DrawParameters* parameters)
{
    // A draw is the frame's most frequent record: default-initialised, every member takes its
    // default, without the zero fill of the whole record that value-initialising it adds.
    void* memory = mpHeap->Alloc(static_cast<int32_t>(sizeof(DrawCall)), 8);
    DrawCall* record = memory != nullptr ? new (memory) DrawCall : nullptr;
    if (record != nullptr && parameters != nullptr)
        record->mParameters = *parameters;
    return PushDraw(*this, record);
}

DispatchCall* RenderPass::AddDispatchCopy(const DispatchCall& dispatch)
{
    DispatchCall* record = NewRecord<DispatchCall>(*mpHeap);
    if (record == nullptr)
        return nullptr;
    *record = dispatch;
    record->mpPassParameters = &mParameters;
    record->mpNext = mRecords.mpDispatches;
    mRecords.mpDispatches = record;
    ++mRecords.mDispatchCount;
    return record;
}

DispatchCall* RenderPass::AddDispatch(const DrawParameters& parameters)
{
    DispatchCall dispatch;
    dispatch.mParameters = parameters;
    return AddDispatchCopy(dispatch);
}

DispatchCall* RenderPass::NewDispatch()
{
    return AddDispatchCopy(DispatchCall{});
}

bool RenderPass::AddTargetDependency(RenderFrameTargets& targets, int32_t id)
{
    return AddDependency(*mpHeap, mTargetDependencies, targets, id);
}

void RenderPass::AddTargetSetDependencies(RenderFrameTargets& targets, const RenderTargetIDSet& set)
{
    AddSetDependencies(*mpHeap, mTargetDependencies, targets, set);
}

bool RenderPass::AddPrePassCallback(RenderGraphCallback function, void* data)
{
    return mPrePassCallbacks.Add(*mpHeap, function, data);
}

bool RenderPass::AddPostPassCallback(RenderGraphCallback function, void* data)
{
    return mPostPassCallbacks.Add(*mpHeap, function, data);
}

// ---- views --------------------------------------------------------------------------------------

void RenderView::SetName(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    mpName = FormatRecordName(*mpHeap, mpName, format, args);
    mMarker = 0;
    va_end(args);
}

RenderPass* RenderView::CreatePass(const RenderPassParams& params, RenderFrameTargets& targets)
{
    RenderPass* pass = NewRecord<RenderPass>(*mpHeap);
    if (pass == nullptr)
        return nullptr;
    pass->mEntryKind = RenderViewEntry::eKind_Pass;
    pass->mpHeap = mpHeap;
    pass->mpView = this;
    pass->mParams = params;
    if (mpSceneRecord != nullptr && mpSceneRecord->mpGraph != nullptr)
        pass->mMarker = mpSceneRecord->mpGraph->GetDefaultPassMarker();

    int32_t width = 0;
    int32_t height = 0;
    if (params.mWidth > 0 || params.mHeight > 0)
    {
        width = params.mWidth;
        height = params.mHeight;
    }
    else if (params.mbBackBuffer != 0)
        RenderDevice::GetBackBufferSize(width, height);
    else
        targets.ComputePassSize(params.mTargets, width, height);
    pass->mWidth = width;
    pass->mHeight = height;

    if (width <= 0 || height <= 0)
        pass->mViewport = RenderViewport(0, 0, 0, 0, 0.0f, 1.0f);
    else
    {
        RenderViewport::FromNormalized(
            pass->mViewport, params.mbUseOwnViewport != 0 ? params.mViewport : mParams.mViewport, width, height);
        pass->mViewport.Inset(mParams.mViewportInset);
    }

    pass->mParameters = mParameters;
    pass->mParameters.Merge(*mpHeap, params.mParameters);
    if (mpSceneRecord != nullptr)
    {
        pass->mpCameraView = mpSceneRecord->FindCameraView(*this, *pass);
        if (pass->mpCameraView != nullptr)
            pass->mParameters.Merge(*mpHeap, pass->mpCameraView->mParameters);
        mpSceneRecord->mPasses.Append(pass);
    }
    return pass;
}

void RenderView::LinkPass(RenderPass* pass, RenderFrameTargets& targets)
{
    if (pass == nullptr)
        return;
    const int32_t type = pass->mParams.mPassType;
    if (type >= 0 && type < kRenderPassTypeCount)
        mPassesByType[type] = pass;
    if (type >= 0 && type < 64)
        mPassTypeBits[type / 32] |= 1u << (type % 32);
    if (pass->mParams.mbBackBuffer == 0)
        targets.MarkUsed(pass->mParams.mTargets);
    mEntries.Append(pass);
}

RenderPass* RenderView::AddPass(const RenderPassParams& params, RenderFrameTargets& targets)
{
    RenderPass* pass = CreatePass(params, targets);
    LinkPass(pass, targets);
    return pass;
}

RenderPass* RenderView::AddPassTo(RenderView& other, const RenderPassParams& params, RenderFrameTargets& targets)
{
    RenderPass* pass = other.CreatePass(params, targets);
    LinkPass(pass, targets);
    return pass;
}

RenderView* RenderView::AddSubView(RenderSubViewOptions options, const RenderViewParams& params)
{
    if (mpSceneRecord == nullptr)
        return nullptr;
    RenderView* view = mpSceneRecord->CreateView(params);
    return LinkSubView(options, view) ? view : nullptr;
}

RenderView* RenderView::AddSubViewCopy(RenderSubViewOptions options)
{
    const RenderViewParams params = mParams;
    return AddSubView(options, params);
}

bool RenderView::LinkSubView(RenderSubViewOptions options, RenderView* view)
{
    if (view == nullptr)
        return false;
    RenderSubViewLink* link = NewRecord<RenderSubViewLink>(*mpHeap);
    if (link == nullptr)
        return false;
    link->mEntryKind = RenderViewEntry::eKind_SubView;
    link->mOptions = options;
    link->mpView = view;
    mEntries.Append(link);
    return true;
}

DrawCall* RenderView::AddDraw(int32_t passType, const DrawCall& draw)
{
    RenderPass* pass = GetPass(passType);
    return pass != nullptr ? pass->AddDraw(draw) : nullptr;
}

DrawCall* RenderView::NewDraw(int32_t passType)
{
    RenderPass* pass = GetPass(passType);
    return pass != nullptr ? pass->NewDraw() : nullptr;
}

DrawCall* RenderView::NewDrawWithParams(int32_t passType, const DrawParameters& parameters)
{
    RenderPass* pass = GetPass(passType);
    return pass != nullptr ? pass->NewDraw(&parameters) : nullptr;
}

DispatchCall* RenderView::AddDispatchCopyInPass3(const DispatchCall& dispatch)
{
    RenderPass* pass = GetPass(kComputePassType);
    return pass != nullptr ? pass->AddDispatchCopy(dispatch) : nullptr;
}

DispatchCall* RenderView::AddDispatchInPass3(const DrawParameters& parameters)
{
    RenderPass* pass = GetPass(kComputePassType);
    return pass != nullptr ? pass->AddDispatch(parameters) : nullptr;
}

DispatchCall* RenderView::NewDispatchInPass3()
{
    RenderPass* pass = GetPass(kComputePassType);
    return pass != nullptr ? pass->NewDispatch() : nullptr;
}

RenderPass* RenderView::GetPass(int32_t passType) const
{
    return passType >= 0 && passType < kRenderPassTypeCount ? mPassesByType[passType] : nullptr;
}

Scene* RenderView::GetScene() const
{
    return mpSceneRecord != nullptr ? mpSceneRecord->mpScene : nullptr;
}

bool RenderView::HasPassType(int32_t passType) const
{
    return passType >= 0 && passType < 64 && (mPassTypeBits[passType / 32] & (1u << (passType % 32))) != 0;
}

bool RenderView::AddTargetDependency(RenderFrameTargets& targets, int32_t id)
{
    return AddDependency(*mpHeap, mTargetDependencies, targets, id);
}

void RenderView::AddTargetSetDependencies(RenderFrameTargets& targets, const RenderTargetIDSet& set)
{
    AddSetDependencies(*mpHeap, mTargetDependencies, targets, set);
}

bool RenderView::AddPreExecuteCallback(RenderGraphCallback function, void* data)
{
    return mPreExecuteCallbacks.Add(*mpHeap, function, data);
}

bool RenderView::AddPostExecuteCallback(RenderGraphCallback function, void* data)
{
    return mPostExecuteCallbacks.Add(*mpHeap, function, data);
}

void RenderView::MarkVisible(uint32_t bit)
{
    if (mpVisibilityBits != nullptr && bit < mParams.mVisibilityBitCount)
        mpVisibilityBits[bit / 32] |= 1u << (bit % 32);
}

bool RenderView::IsVisible(uint32_t index) const
{
    if (index >= mParams.mVisibilityBitCount || mpVisibilityBits == nullptr)
        return true;
    return (mpVisibilityBits[index / 32] & (1u << (index % 32))) != 0;
}

const char* GetMainPassName(int32_t passType)
{
    switch (passType)
    {
    case 3: return "Main_Compute";
    case 4: return "Main_Shadows";
    case 5: return "Main_NoShadows";
    case 6: return "Main_Alpha";
    case 7: return "Main_AfterPostEffects";
    case 8: return "Main_AfterAntialiasing";
    case 14: return "Main_Lines";
    case 15: return "Main_Lines_GBuffer";
    case 16: return "Main_Lines_LinearDepth";
    default: return nullptr;
    }
}

void RenderView::AddMainPasses(RenderFrameTargets& targets, const MainPassesRequest& request)
{
    if (request.mbLightAssignment)
        AddLightAssignmentView(targets, request.mLightAssignmentWidth, request.mLightAssignmentHeight);
    for (int32_t type = 3; type <= 8; ++type)
    {
        RenderPassParams params(type);
        params.mTargets = request.mTargets;
        params.mbBackBuffer = request.mbBackBuffer;
        if (type == 3)
        {
            for (int32_t i = 0; i < 4; ++i)
                params.mClearColor[i] = request.mClearColor[i];
            params.mClearDepth = request.mClearDepth;
            params.mClearStencil = request.mClearStencil;
            params.mbClearColor = request.mbClearColor;
            params.mbClearDepth = request.mbClearDepth;
            params.mbClearStencil = request.mbClearStencil;
            params.mbClearOnTargetChange = 1;
        }
        RenderPass* pass = CreatePass(params, targets);
        if (pass == nullptr)
            return;
        LinkPass(pass, targets);
        pass->SetName("%s", GetMainPassName(type));
    }
}

RenderView* RenderView::AddLightAssignmentView(RenderFrameTargets& targets, int32_t width, int32_t height)
{
    if (!IsSceneKind(mParams.mViewKind) || mpSceneRecord == nullptr)
        return nullptr;
    if (mpLightAssignmentView != nullptr)
        return mpLightAssignmentView;
    const bool compute = RenderFeatures::Exists() && RenderFeatures::GetCapability7AtLevel0();
    RenderViewParams params;
    params.mpCamera = mParams.mpCamera;
    params.mViewKind = 8;
    params.mParameters = mParameters;
    RenderView* view = mpSceneRecord->CreateView(params);
    if (view == nullptr)
        return nullptr;
    if (!LinkSubView(compute ? RenderSubViewOptions{1, 1, 0} : RenderSubViewOptions{0, 0, 1}, view))
        return nullptr;
    view->SetName("%s Light Assignment", mpName);
    if (compute)
    {
        RenderPassParams pass(3);
        pass.mStateMode = 1;
        pass.mWidth = width;
        pass.mHeight = height;
        if (RenderPass* created = view->AddPass(pass, targets))
            created->SetName("%s Light Assignment Compute", mpName);
    }
    mpLightAssignmentView = view;
    return view;
}

// ---- scene records ------------------------------------------------------------------------------

void RenderSceneRecord::SetName(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    mpName = FormatRecordName(*mpHeap, mpName, format, args);
    va_end(args);
}

RenderView* RenderSceneRecord::CreateView(const RenderViewParams& params)
{
    RenderView* view = NewRecord<RenderView>(*mpHeap);
    if (view == nullptr)
        return nullptr;
    view->mpHeap = mpHeap;
    view->mFrameNumber = mFrameNumber;
    view->mpSceneRecord = this;
    if (mpGraph != nullptr)
        view->mMarker = mpGraph->GetDefaultViewMarker();
    view->mFlags = mFlags | params.mFlags;
    view->mParameters = mParameters;
    view->mParams = params;
    if (params.mVisibilityBitCount != 0)
    {
        const uint32_t words = (params.mVisibilityBitCount + 31) / 32;
        view->mpVisibilityBits =
            static_cast<uint32_t*>(mpHeap->Alloc(static_cast<int32_t>(words * sizeof(uint32_t)), 4));
        if (view->mpVisibilityBits != nullptr)
            std::memset(view->mpVisibilityBits, 0, words * sizeof(uint32_t));
        else
            view->mParams.mVisibilityBitCount = 0;
    }
    if (params.mViewKind == 2 || params.mViewKind == 4)
        view->mFlags |= RenderView::kFlagKind2Or4;
    // This back end has no native user clip planes: the executor carries the planes itself, so the
    // clip-plane flag stays clear.
    view->mParameters.Merge(*mpHeap, params.mParameters);
    if (params.mpCamera == nullptr)
    {
        CameraViewValues* camera = mpHeap->New<CameraViewValues>(16);
        if (camera != nullptr)
        {
            camera->mProjection.Orthographic(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
            camera->mNearClip = 0.0f;
            camera->mFarClip = 1.0f;
        }
        view->mParams.mpCamera = camera;
    }
    return view;
}

RenderCameraView* RenderSceneRecord::FindCameraView(const RenderView& view, const RenderPass& pass)
{
    const RenderViewParams& params = view.mParams;
    const uint32_t planeCount = params.mClipPlaneCount < 4 ? params.mClipPlaneCount : 4;
    for (RenderCameraView* entry = mCameraViews.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mViewKind == params.mViewKind && entry->mpCamera == params.mpCamera &&
            entry->mWidth == pass.mWidth && entry->mHeight == pass.mHeight &&
            entry->mViewport.mWidth == pass.mViewport.mWidth && entry->mViewport.mHeight == pass.mViewport.mHeight &&
            entry->mViewport.mX == pass.mViewport.mX && entry->mViewport.mY == pass.mViewport.mY &&
            entry->mViewport.mMinDepth == pass.mViewport.mMinDepth &&
            entry->mViewport.mMaxDepth == pass.mViewport.mMaxDepth &&
            entry->mDepthRange[0] == pass.mParams.mDepthRange[0] &&
            entry->mDepthRange[1] == pass.mParams.mDepthRange[1] && entry->mClipPlaneCount == planeCount &&
            SamePlanes(entry->mClipPlanes, params.mClipPlanes, planeCount))
            return entry;
    }
    RenderCameraView* entry = NewRecord<RenderCameraView>(*mpHeap);
    if (entry == nullptr)
        return nullptr;
    entry->mViewKind = params.mViewKind;
    entry->mpCamera = params.mpCamera;
    entry->mViewport = pass.mViewport;
    entry->mDepthRange[0] = pass.mParams.mDepthRange[0];
    entry->mDepthRange[1] = pass.mParams.mDepthRange[1];
    entry->mWidth = pass.mWidth;
    entry->mHeight = pass.mHeight;
    entry->mClipPlaneCount = planeCount;
    for (uint32_t i = 0; i < planeCount; ++i)
        entry->mClipPlanes[i] = params.mClipPlanes[i];
    AllocCameraViewBlocks(*this, *entry);
    mCameraViews.Append(entry);
    return entry;
}
