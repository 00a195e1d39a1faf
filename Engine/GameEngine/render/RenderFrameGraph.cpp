#include "render/RenderFrameGraph.h"

#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderFeatures.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/RenderGraphExecution.h"
#include "render/frame/SceneRecordParameters.h"

#include <new>

RenderFrameGraph::RenderFrameGraph(LinearHeap& heap, int32_t frameNumber, RenderFrameUpdateList* updates)
    : mHeap(heap), mpUpdates(updates), mFrameNumber(frameNumber)
{
    // Frames drawn without the linear depth feature say so to every record made from them.
    if (RenderFeatures::Exists() && !RenderFeatures::IsEnabled(kLinearDepthFeature))
        mFlags |= kFlagNoLinearDepth;
}

namespace
{
// The frame's render targets every draw may sample without naming them.
struct FrameTargetBinding
{
    int32_t mType;
    int32_t mTargetID;
    bool mbStencilView;
};
constexpr FrameTargetBinding kFrameTargetBindings[] = {
    {57, 4, false},  // Sampler_sDepthBufferMap: the depth buffer
    {58, 9, false},  // Sampler_sLinearDepthMap
    {59, 10, false}, // Sampler_sAlphaMeshLinearDepth
    {60, 4, true},   // Sampler_sStencil: the depth buffer's stencil view
    {61, 6, false},  // Sampler_sGBuffer0Map
    {62, 7, false},  // Sampler_sGBuffer1Map
    {63, 12, false}, // Sampler_sOcclusionMap
    {64, 13, false}, // Sampler_sEnvLightShadowMap
    {75, 40, false}, // Sampler_HBAO
};
constexpr int32_t kFrameEffectType = 39;
constexpr int32_t kRandomLookupType = 82;      // Sampler_sRandomLookup
constexpr int32_t kTetrahedralLookupType = 83; // Sampler_sTetrahedralLookup

void BindFrameTargets(EffectParameterGroup& group)
{
    for (const FrameTargetBinding& binding : kFrameTargetBindings)
    {
        QXTextureViewParams view;
        if (binding.mbStencilView)
            view.mFlags = QXTextureViewParams::eFlag_AlternateFormat;
        group.SetRenderTargetTexture(binding.mType, binding.mTargetID, false, view);
    }
}

// The frame-wide parameter group as every frame starts it: the headers of its types and the frame
// targets' bindings, for each of the four sets of lookup textures a frame may bind (bit 0 the random
// lookup, bit 1 the tetrahedral one). Their layout follows from the types alone, so it is made once
// and each frame copies the block instead of laying it out again.
class FrameGroupTemplates
{
public:
    static constexpr int32_t kVariantCount = 4;
    static constexpr int32_t kMaxBlockDwords = 128;

    FrameGroupTemplates()
    {
        for (int32_t variant = 0; variant < kVariantCount; ++variant)
        {
            EffectParameterMask& mask = mMasks[variant];
            for (const FrameTargetBinding& binding : kFrameTargetBindings)
                mask.Set(static_cast<uint32_t>(binding.mType));
            if ((variant & 1) != 0)
                mask.Set(static_cast<uint32_t>(kRandomLookupType));
            if ((variant & 2) != 0)
                mask.Set(static_cast<uint32_t>(kTetrahedralLookupType));
            EffectParameterLayout layout;
            for (int32_t& offset : layout.offsets)
                offset = -1;
            if (EffectParameterGroup::ComputeLayout(layout, mask) > sizeof(mBlocks[variant]))
                continue; // left empty: such a frame lays its group out itself
            mGroups[variant].BuildHeaders(mBlocks[variant], layout);
            BindFrameTargets(mGroups[variant]);
        }
    }

    const EffectParameterMask& GetMask(int32_t variant) const { return mMasks[variant]; }
    // Null when the variant's block did not fit.
    const EffectParameterGroup* GetGroup(int32_t variant) const
    {
        return mGroups[variant].mpBlock != nullptr ? &mGroups[variant] : nullptr;
    }

private:
    alignas(16) uint32_t mBlocks[kVariantCount][kMaxBlockDwords] = {};
    EffectParameterGroup mGroups[kVariantCount];
    EffectParameterMask mMasks[kVariantCount];
};

const FrameGroupTemplates& GetFrameGroupTemplates()
{
    static const FrameGroupTemplates sTemplates;
    return sTemplates;
}

// The frame effect's last answer on the main thread: while the effect cache has not changed and
// the quality is the same, a program it did not have is not there now either (and was told of
// already), and a program it had is found again in the same set.
struct FrameProgramLookUp
{
    bool mbKnown = false;
    uint32_t mChangeCount = 0;
    int32_t mQuality = 0;
    QXEffectVariantSet* mpSet = nullptr; // null: the program was missing
};
FrameProgramLookUp gFrameProgramLookUp;

QXEffectProgram* GetFrameProgram(RenderFrameUpdateList* updates, int32_t frameNumber)
{
    const int32_t quality = GetEffectQuality();
    // Read before the look-up: a change made during it is seen by the next frame's.
    const uint32_t changes = QXEffectCache::GetChangeCount();
    FrameProgramLookUp& known = gFrameProgramLookUp;
    if (known.mbKnown && known.mChangeCount == changes && known.mQuality == quality)
    {
        if (known.mpSet == nullptr)
            return nullptr;
        // Stamped and requested as every frame's use is.
        if (QXEffectProgram* program = QXEffectCache::PrepareProgram(updates, frameNumber, known.mpSet, 0))
            return program;
    }
    QXEffectProgram* program = QXEffectCache::GetProgram(updates, frameNumber, kFrameEffectType, 0, 0, quality);
    known.mbKnown = true;
    known.mChangeCount = changes;
    known.mQuality = quality;
    known.mpSet = program != nullptr ? QXEffectCache::LookupVariantSet(kFrameEffectType, 0, 0, quality) : nullptr;
    return program;
}
} // namespace

void RenderFrameGraph::Setup()
{
    mbSetUp = true;
    mbFinished = false;
    if (mpParameterGroup != nullptr)
        return;
    const auto frame = static_cast<uint32_t>(mFrameNumber);
    // Textures and programs are looked up (and loaded) on the main thread only; the render
    // thread's own graph binds the frame targets alone.
    QXTexture* randomLookup = nullptr;
    QXTexture* tetrahedralLookup = nullptr;
    if (IsMainThread())
    {
        mpProgram = GetFrameProgram(mpUpdates, mFrameNumber);
        GetStaticBlackTexture();
        GetFallbackTexture();
        randomLookup = GetRandomLookupTexture();
        const int32_t level = RenderFeatures::Exists() ? RenderFeatures::GetQualityLevel() : 0;
        if (level == 2 || level == 3)
            tetrahedralLookup = GetTetrahedralLookupTexture();
    }
    const int32_t variant = (randomLookup != nullptr ? 1 : 0) | (tetrahedralLookup != nullptr ? 2 : 0);
    const FrameGroupTemplates& templates = GetFrameGroupTemplates();
    if (const EffectParameterGroup* group = templates.GetGroup(variant))
        mpParameterGroup = mParameters.AddGroupCopyWithMask(mHeap, *group, templates.GetMask(variant));
    else
    {
        mpParameterGroup = mParameters.AddGroup(mHeap, templates.GetMask(variant));
        if (mpParameterGroup != nullptr)
            BindFrameTargets(*mpParameterGroup);
    }
    if (mpParameterGroup != nullptr)
    {
        if (randomLookup != nullptr)
            mpParameterGroup->SetTexture(kRandomLookupType, randomLookup, QXTextureViewParams{});
        if (tetrahedralLookup != nullptr)
            mpParameterGroup->SetTexture(kTetrahedralLookupType, tetrahedralLookup, QXTextureViewParams{});
    }
    if (QXGFXBuffer* staticParameters = GetStaticEffectParameterBuffer())
        staticParameters->SetLastUsedFrame(frame);
}

bool RenderFrameGraph::AddCallback(Callback callback, void* userData)
{
    if (mbFinished || callback == nullptr)
        return false;
    // Entries hold only plain values: the heap's reset needs no destructor for them.
    Entry* entry = static_cast<Entry*>(mHeap.Alloc(static_cast<int32_t>(sizeof(Entry)), alignof(Entry)));
    if (entry == nullptr)
        return false;
    entry->mCallback = callback;
    entry->mpUserData = userData;
    entry->mpNext = nullptr;
    if (mpLast != nullptr)
        mpLast->mpNext = entry;
    else
        mpFirst = entry;
    mpLast = entry;
    ++mCount;
    return true;
}

void RenderFrameGraph::Finish()
{
    mbFinished = true;
    for (RenderSceneRecord* record = mSceneRecords.mpHead; record != nullptr; record = record->mpNext)
        record->FillCameraViews();
}

bool RenderFrameGraph::Execute(const ExecuteContext& context)
{
    bool drewBackBuffer = false;
    for (Entry* entry = mpFirst; entry != nullptr; entry = entry->mpNext)
        drewBackBuffer = entry->mCallback(entry->mpUserData, context) || drewBackBuffer;
    return ExecuteRenderGraphViews(*this, context) || drewBackBuffer;
}

void RenderFrameGraph::Clear()
{
    mpFirst = nullptr;
    mpLast = nullptr;
    mCount = 0;
    for (RenderSceneRecord* record = mSceneRecords.mpHead; record != nullptr; record = record->mpNext)
    {
        record->mSceneViews.Clear();
        record->mPasses.Clear();
        record->mCameraViews.Clear();
    }
    for (RenderView* view = mViews.mpHead; view != nullptr; view = view->mpNextInFrame)
        ClearRenderViewEntries(*view);
    mViews.Clear();
    mSceneRecords.Clear();
}

RenderSceneRecord* RenderFrameGraph::AddSceneRecord(const RenderSceneRecordRequest& request)
{
    void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(RenderSceneRecord)), 8);
    if (memory == nullptr)
        return nullptr;
    auto* record = new (memory) RenderSceneRecord();
    record->mpHeap = &mHeap;
    record->mFrameNumber = static_cast<uint32_t>(mFrameNumber);
    record->mpGraph = this;
    record->mpScene = request.mpScene;
    record->mQualityLevel = request.mQualityLevel;
    record->mRequest[0] = request.mShadowAtlasResolution;
    record->mRequest[1] = request.mbHDR;
    record->mRequest[2] = request.mbEnvironmentTexture;
    record->mFlags = mFlags;
    record->mParameters = mParameters;
    PrepareSceneRecordParameters(*record, request);
    mSceneRecords.Append(record);
    return record;
}

RenderSceneRecord* RenderFrameGraph::AddEmptySceneRecord()
{
    return AddSceneRecord(RenderSceneRecordRequest{});
}

RenderView* RenderFrameGraph::AddView(RenderSceneRecord& record, const RenderViewParams& params)
{
    RenderView* view = record.CreateView(params);
    LinkView(view);
    return view;
}

RenderView* RenderFrameGraph::AddViewFirst(RenderSceneRecord& record, const RenderViewParams& params)
{
    RenderView* view = record.CreateView(params);
    LinkViewFirst(view);
    return view;
}

void RenderFrameGraph::LinkView(RenderView* view)
{
    if (view == nullptr)
        return;
    mViews.Append(view);
    if (view->mpSceneRecord != nullptr && RenderView::IsSceneKind(view->mParams.mViewKind))
        view->mpSceneRecord->mSceneViews.Append(view);
}

void RenderFrameGraph::LinkViewFirst(RenderView* view)
{
    if (view == nullptr)
        return;
    mViews.Prepend(view);
    if (view->mpSceneRecord != nullptr && RenderView::IsSceneKind(view->mParams.mViewKind))
        view->mpSceneRecord->mSceneViews.Prepend(view);
}
