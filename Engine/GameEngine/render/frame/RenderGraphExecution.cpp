#include "render/frame/RenderGraphExecution.h"

#include "core/Assert.h"
#include "render/FrameTargetTable.h"
#include "render/RenderClearParams.h"
#include "render/RenderDefaultRecords.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/EffectDrawRunInline.h"
#include "render/effects/QXEffectCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
struct SortEntry
{
    uint64_t mKey;
    const void* mpRecord;
};

// The records of a pass, gathered and sorted; kept per thread so a steady frame allocates nothing.
struct SortScratch
{
    std::vector<SortEntry> mEntries;
    std::vector<SortEntry> mSpare;
    std::vector<const void*> mOrdered;
    // The radix sort's bucket counts, one row per digit; made at a thread's first long pass, so
    // that threads that never sort one hold none of it.
    std::vector<uint32_t> mCounts;
};
thread_local SortScratch tScratch;

constexpr size_t kInsertionSortLimit = 48;
// A digit's width is picked per sort from these, for the fewest instructions: each digit costs a
// pass over the entries and a pass over its buckets, so long runs take wide digits (fewer passes)
// and shorter ones narrow digits, where clearing and summing many buckets would cost more than the
// pass saved.
constexpr uint32_t kRadixMinBits = 6;
constexpr uint32_t kRadixMaxBits = 13;
// The rough cost of one entry and of one bucket in a digit's passes, in instructions.
constexpr size_t kRadixEntryCost = 16;
constexpr size_t kRadixBucketCost = 6;

// The digit width for `count` keys that differ in `span` bits.
uint32_t RadixDigitBits(size_t count, uint32_t span)
{
    uint32_t best = kRadixMinBits;
    size_t bestCost = ~size_t{0};
    for (uint32_t bits = kRadixMinBits; bits <= kRadixMaxBits; ++bits)
    {
        const size_t digits = (span + bits - 1) / bits;
        const size_t cost = digits * (count * kRadixEntryCost + (size_t{1} << bits) * kRadixBucketCost);
        if (cost < bestCost)
        {
            best = bits;
            bestCost = cost;
        }
    }
    return best;
}

// Counts every digit of every key (bits from `low` on) into its row of `rows`, `buckets` apart; the
// common digit counts take a loop written out per digit.
template <uint32_t... Digit>
void CountFixedDigits(const SortEntry* entries, size_t count, uint32_t low, uint32_t bits, uint32_t* rows,
                      uint32_t buckets, std::integer_sequence<uint32_t, Digit...>)
{
    const uint64_t mask = buckets - 1;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t key = entries[i].mKey >> low;
        (++rows[Digit * buckets + ((key >> (bits * Digit)) & mask)], ...);
    }
}

void CountDigits(const SortEntry* entries, size_t count, uint32_t low, uint32_t bits, uint32_t digits, uint32_t* rows,
                 uint32_t buckets)
{
    switch (digits)
    {
    case 1:
        return CountFixedDigits(entries, count, low, bits, rows, buckets, std::make_integer_sequence<uint32_t, 1>());
    case 2:
        return CountFixedDigits(entries, count, low, bits, rows, buckets, std::make_integer_sequence<uint32_t, 2>());
    case 3:
        return CountFixedDigits(entries, count, low, bits, rows, buckets, std::make_integer_sequence<uint32_t, 3>());
    case 4:
        return CountFixedDigits(entries, count, low, bits, rows, buckets, std::make_integer_sequence<uint32_t, 4>());
    default: break;
    }
    const uint64_t mask = buckets - 1;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t key = entries[i].mKey >> low;
        for (uint32_t d = 0; d < digits; ++d)
            ++rows[d * buckets + ((key >> (bits * d)) & mask)];
    }
}

// Stable by construction: the entries arrive in insertion order and every step keeps the order of
// equal keys. Short runs take an insertion sort; longer ones a least-significant-digit radix sort
// over only the bits that differ between the keys (`anySet` and `allSet` are the OR and the AND of
// every key; a draw key's low 26 bits are always zero), skipping a digit all keys share. Answers
// where the sorted entries lie: `entries` or the spare buffer.
const SortEntry* SortEntries(SortEntry* entries, size_t count, uint64_t anySet, uint64_t allSet,
                             std::vector<SortEntry>& spare, std::vector<uint32_t>& countRows)
{
    if (count < kInsertionSortLimit)
    {
        for (size_t i = 1; i < count; ++i)
        {
            const SortEntry entry = entries[i];
            size_t j = i;
            for (; j > 0 && entries[j - 1].mKey > entry.mKey; --j)
                entries[j] = entries[j - 1];
            entries[j] = entry;
        }
        return entries;
    }
    const uint64_t differing = anySet ^ allSet;
    if (differing == 0)
        return entries;
    const uint32_t low = static_cast<uint32_t>(__builtin_ctzll(differing));
    const uint32_t high = 64 - static_cast<uint32_t>(__builtin_clzll(differing));
    const uint32_t bits = RadixDigitBits(count, high - low);
    const uint32_t buckets = 1u << bits;
    const uint64_t digitMask = buckets - 1;
    const uint32_t digits = (high - low + bits - 1) / bits;
    if (countRows.size() < static_cast<size_t>(digits) * buckets)
        countRows.resize(static_cast<size_t>(digits) * buckets);
    const auto counts = [&countRows, buckets](uint32_t d) {
        return countRows.data() + static_cast<size_t>(d) * buckets;
    };
    std::fill(counts(0), counts(digits), 0u);
    CountDigits(entries, count, low, bits, digits, countRows.data(), buckets);
    if (spare.size() < count)
        spare.resize(count);
    SortEntry* source = entries;
    SortEntry* target = spare.data();
    for (uint32_t d = 0; d < digits; ++d)
    {
        const uint32_t shift = low + bits * d;
        uint32_t* bucket = counts(d);
        if (bucket[(source[0].mKey >> shift) & digitMask] == count)
            continue;
        uint32_t offset = 0;
        for (uint32_t v = 0; v < buckets; ++v)
        {
            const uint32_t n = bucket[v];
            bucket[v] = offset;
            offset += n;
        }
        for (size_t i = 0; i < count; ++i)
            target[bucket[(source[i].mKey >> shift) & digitMask]++] = source[i];
        SortEntry* swap = source;
        source = target;
        target = swap;
    }
    return source;
}

// Gathers the records of a newest-first list that take part, sorts them and returns them in issue
// order. Each entry carries its record, so the sorted entries are the issue order itself.
template <class Record, class Take>
uint32_t OrderRecords(const Record* newest, uint32_t count, Take take, const Record* const*& out)
{
    SortScratch& scratch = tScratch;
    if (scratch.mEntries.size() < count)
        scratch.mEntries.resize(count);
    uint32_t slot = count;
    uint32_t index = count;
    uint64_t anySet = 0;
    uint64_t allSet = ~uint64_t{0};
    SortEntry* gathered = scratch.mEntries.data();
    for (const Record* record = newest; record != nullptr && index > 0; record = record->mpNext)
    {
        --index;
        if (take(*record))
        {
            const uint64_t key = record->mSortKey;
            anySet |= key;
            allSet &= key;
            gathered[--slot] = SortEntry{key, record};
        }
    }
    const uint32_t taken = count - slot;
    const SortEntry* sorted = SortEntries(gathered + slot, taken, anySet, allSet, scratch.mSpare, scratch.mCounts);
    if (scratch.mOrdered.size() < taken)
        scratch.mOrdered.resize(taken);
    for (uint32_t i = 0; i < taken; ++i)
        scratch.mOrdered[i] = sorted[i].mpRecord;
    out = reinterpret_cast<const Record* const*>(scratch.mOrdered.data());
    return taken;
}

// How many records ahead of the one being issued the next is fetched, and the fetch of its lines.
constexpr uint32_t kRecordPrefetchDistance = 8;

template <class Record>
void PrefetchRecord(const Record* record)
{
    const auto* bytes = reinterpret_cast<const char*>(record);
    for (size_t line = 0; line < sizeof(Record); line += 64)
        __builtin_prefetch(bytes + line);
    __builtin_prefetch(bytes + sizeof(Record) - 1);
}

// The hooks of the back ends that have them; this one's do nothing.
void ForwardMarkerColor(uint32_t) {}
void ForwardStateMode(int32_t) {}
void ForwardDepthRange(const float (&)[2]) {}
void ForwardOnceHook() {}

bool SameEntry(const RenderTargetIDSet::Entry& a, const RenderTargetIDSet::Entry& b)
{
    return a.mID == b.mID && a.mMip == b.mMip && a.mSlice == b.mSlice;
}

void ReleasePassTargets(const RenderPass& pass, FrameTargetTable* targets)
{
    if (targets == nullptr)
        return;
    if (pass.mParams.mbBackBuffer == 0)
        targets->ReleaseUses(pass.mParams.mTargets);
    for (const auto* node = pass.mTargetDependencies.mpHead; node != nullptr; node = node->mpNext)
        targets->ReleaseUse(node->mID);
}

void ReleaseViewDependencies(const RenderView& view, FrameTargetTable* targets)
{
    if (targets == nullptr)
        return;
    for (const auto* node = view.mTargetDependencies.mpHead; node != nullptr; node = node->mpNext)
        targets->ReleaseUse(node->mID);
}

// The default clear values of a target set: the last colour target's colour, the depth target's
// depth and stencil.
void DefaultClearValues(const FrameTargetTable* table, const RenderTargetIDSet& targets, RenderClearParams& clear)
{
    if (table == nullptr)
        return;
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
        if (const FrameTargetTable::Entry* target = table->GetEntry(entry.mID))
            clear.mColor = Color(target->mDesc.mClearColor[0], target->mDesc.mClearColor[1],
                                 target->mDesc.mClearColor[2], target->mDesc.mClearColor[3]);
    if (const FrameTargetTable::Entry* target = table->GetEntry(targets.mDepth.mID))
    {
        clear.mDepth = target->mDesc.mClearDepth;
        clear.mStencil = static_cast<uint8_t>(target->mDesc.mClearStencil);
    }
}

// The texture drawn becomes the target's finished one and the next draw takes a fresh texture. A
// target holding no current texture has nothing to swap: its finished one stays.
void SwapTarget(FrameTargetTable* table, int32_t id)
{
    if (table == nullptr || id < 0)
        return;
    const FrameTargetTable::Entry* entry = table->GetEntry(id);
    if (entry != nullptr && entry->mpCurrent != nullptr)
        table->ReleaseTexture(id);
}

void SwapColorTargets(FrameTargetTable* table, const RenderTargetIDSet& targets)
{
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
        SwapTarget(table, entry.mID);
}

bool NamesColorTarget(const RenderTargetIDSet& targets, int32_t id)
{
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
        if (entry.mID == id)
            return true;
    return false;
}

// Moving on from a set of targets: those the pass does not draw into again (all of them for a pass
// into the back buffer) are finished.
void SwapLeftTargets(FrameTargetTable* table, const RenderTargetIDSet& bound, const RenderPassParams& params)
{
    for (const RenderTargetIDSet::Entry& entry : bound.mColor)
        if (entry.mID >= 0 && (params.mbBackBuffer != 0 || !NamesColorTarget(params.mTargets, entry.mID)))
            SwapTarget(table, entry.mID);
}

void BindStackEntry(RenderExecuteState& state, const RenderExecuteState::StackEntry& entry)
{
    if (entry.mbBackBuffer)
    {
        RenderDevice::SetBackBufferTargets(RenderClearParams{});
        return;
    }
    if (state.mpTargets != nullptr)
    {
        RenderViewport viewport;
        RenderClearParams clear;
        state.mpTargets->BindTargetSet(viewport, clear, entry.mTargets, state.mFrameNumber);
    }
}

// Binds, clears and sets the viewport of a pass that runs. `keepParent` ends when a set is pushed.
void BindPassTargets(const RenderPass& pass, RenderExecuteState& state, bool& keepParent,
                     const RenderSubViewOptions* options, RenderPassClears& clears)
{
    const RenderPassParams& params = pass.mParams;
    RenderExecuteState::StackEntry& top = state.mStack[state.mTop];
    const bool backBuffer = params.mbBackBuffer != 0;
    // The back buffer is one target whatever ids a pass into it still carries (a post effect's last
    // pass keeps its description's outputs): a pass after the final resolve must not clear it away.
    const bool stillBackBuffer = backBuffer && top.mbBackBuffer;
    const bool depthChanged =
        !stillBackBuffer && (!SameEntry(top.mTargets.mDepth, params.mTargets.mDepth) || top.mbBackBuffer != backBuffer);
    bool colorChanged = false;
    for (int32_t i = 0; i < RenderTargetIDSet::kColorTargetCount && !stillBackBuffer; ++i)
        colorChanged = colorChanged || !SameEntry(top.mTargets.mColor[i], params.mTargets.mColor[i]);
    bool targetsChange = keepParent || top.mbBackBuffer != backBuffer || depthChanged || colorChanged;

    if (params.mbOnceHook != 0 && !top.mbOnceHook)
    {
        ForwardOnceHook();
        top.mbOnceHook = true;
    }
    if (!top.mbBackBuffer)
    {
        if (!keepParent)
            SwapLeftTargets(state.mpTargets, top.mTargets, params);
        else if (options != nullptr && options->mbSwapOnEntry != 0)
            SwapColorTargets(state.mpTargets, top.mTargets);
    }
    if (params.mbSwapTargets != 0 && !backBuffer && !keepParent && state.mpTargets != nullptr)
    {
        for (int32_t i = 0; i < RenderTargetIDSet::kColorTargetCount; ++i)
        {
            const RenderTargetIDSet::Entry& entry = params.mTargets.mColor[i];
            if (entry.mID >= 0 && SameEntry(entry, top.mTargets.mColor[i]))
            {
                state.mpTargets->ReleaseTexture(entry.mID);
                targetsChange = true;
            }
        }
    }

    clears.mbColor = params.mbClearColor != 0 || (colorChanged && params.mbClearOnTargetChange != 0);
    clears.mbDepth = params.mbClearDepth != 0 || (depthChanged && params.mbClearOnTargetChange != 0);
    clears.mbStencil = params.mbClearStencil != 0 || (depthChanged && params.mbClearOnTargetChange != 0);

    RenderClearParams clear;
    if (backBuffer)
        clear.mColor = RenderDevice::GetBackgroundColor();
    else
        DefaultClearValues(state.mpTargets, params.mTargets, clear);
    if (params.mbUseClearValues != 0)
    {
        if (params.mbClearColor != 0)
            clear.mColor =
                Color(params.mClearColor[0], params.mClearColor[1], params.mClearColor[2], params.mClearColor[3]);
        if (params.mbClearDepth != 0)
            clear.mDepth = params.mClearDepth;
        if (params.mbClearStencil != 0)
            clear.mStencil = static_cast<uint8_t>(params.mClearStencil);
    }
    clear.mbClearColor = clears.mbColor;
    clear.mbClearDepth = clears.mbDepth;
    clear.mbClearStencil = clears.mbStencil;

    if (targetsChange)
    {
        const RenderExecuteState::StackEntry entry{params.mTargets, backBuffer, false};
        if (keepParent && PushRenderTargetStack(state, entry))
            keepParent = false;
        if (backBuffer)
        {
            RenderDevice::SetBackBufferTargets(clear);
            state.mbBackBufferUsed = true;
        }
        else if (state.mpTargets != nullptr)
        {
            RenderViewport size;
            RenderClearParams unused;
            state.mpTargets->BindTargetSet(size, unused, params.mTargets, state.mFrameNumber);
            if (clear.mbClearColor || clear.mbClearDepth || clear.mbClearStencil)
                RenderDevice::ClearTargets(clear);
        }
        RenderDevice::SetViewport(pass.mViewport);
        RenderExecuteState::StackEntry& stored = state.mStack[state.mTop];
        const bool keepOnce = !depthChanged && stored.mbOnceHook;
        stored.mTargets = params.mTargets;
        stored.mbBackBuffer = backBuffer;
        stored.mbOnceHook = keepOnce;
        return;
    }
    RenderDevice::SetViewport(pass.mViewport);
    if (clear.mbClearColor || clear.mbClearDepth || clear.mbClearStencil)
        RenderDevice::ClearTargets(clear);
}

void ExecutePass(RenderPass& pass, RenderView& view, RenderExecuteState& state, uint32_t bits, bool& keepParent,
                 const RenderSubViewOptions* options)
{
    const RenderPassParams& params = pass.mParams;
    if (params.mbEnabled == 0)
    {
        if (state.mpObserver != nullptr)
        {
            state.mpObserver->OnPassBegin(pass, false, RenderPassClears{});
            state.mpObserver->OnPassEnd(pass);
        }
        ReleasePassTargets(pass, state.mpTargets);
        return;
    }
    const bool runs = RenderPassRuns(params.mRequiredPassTypes, params.mAnyPassTypes, bits);
    pass.mPrePassCallbacks.RunAndClear(view, state.mFrameNumber);
    const bool anyClear = params.mbClearColor != 0 || params.mbClearDepth != 0 || params.mbClearStencil != 0;
    const bool work = runs && (pass.HasRecords() || anyClear);
    RenderPassClears clears;
    if (work)
        BindPassTargets(pass, state, keepParent, options, clears);
    if (state.mpObserver != nullptr)
        state.mpObserver->OnPassBegin(pass, work, clears);
    if (work && pass.HasRecords())
    {
        ForwardMarkerColor(params.mMarkerColor);
        if (params.mStateMode != -1 && (!state.mbHaveStateMode || params.mStateMode != state.mStateMode))
        {
            ForwardStateMode(params.mStateMode);
            state.mStateMode = params.mStateMode;
            state.mbHaveStateMode = true;
        }
        if (params.mDepthRange[0] != state.mDepthRange[0] || params.mDepthRange[1] != state.mDepthRange[1])
        {
            ForwardDepthRange(params.mDepthRange);
            state.mDepthRange[0] = params.mDepthRange[0];
            state.mDepthRange[1] = params.mDepthRange[1];
        }
        ExecuteRenderPassRecords(pass, view, state);
    }
    pass.mPostPassCallbacks.RunAndClear(view, state.mFrameNumber);
    if (state.mpObserver != nullptr)
        state.mpObserver->OnPassEnd(pass);
    ReleasePassTargets(pass, state.mpTargets);
}

uint32_t RecordBits(const RenderView& view, uint32_t inherited)
{
    uint32_t bits = inherited;
    for (int32_t type = 0; type < kRenderPassTypeCount; ++type)
    {
        const RenderPass* pass = view.mPassesByType[type];
        if (pass != nullptr && pass->HasRecords())
            bits |= 1u << type;
    }
    return bits;
}
} // namespace

uint32_t TransformViewClipPlanes(const RenderView& view, Vector4 (&out)[4])
{
    const uint32_t count = std::min(view.mParams.mClipPlaneCount, 4u);
    if (count == 0 || (view.mFlags & RenderView::kFlagClipPlanes) != 0)
        return 0;
    // A plane n (as a column) holds the points p with p.n = 0; with clip = p x M its clip-space
    // form is M^-1 n.
    Matrix4 toClip;
    if (const CameraViewValues* camera = view.mParams.mpCamera)
        toClip = camera->mView * camera->mProjection;
    Matrix4 inverse;
    toClip.Inverse(inverse);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector4& plane = view.mParams.mClipPlanes[i];
        const float p[4] = {plane.x, plane.y, plane.z, plane.w};
        float q[4];
        for (int row = 0; row < 4; ++row)
            q[row] = inverse.m[row][0] * p[0] + inverse.m[row][1] * p[1] + inverse.m[row][2] * p[2] +
                     inverse.m[row][3] * p[3];
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        const Vector4 normalised(q[0] / length, q[1] / length, q[2] / length, q[3] / length);
        const bool usable = length > 0.0f && std::isfinite(length) && std::isfinite(normalised.w);
        out[i] = usable ? normalised : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return count;
}

bool RenderPassRuns(uint32_t required, uint32_t anyOf, uint32_t bits)
{
    return ((anyOf == 0 || required != 0) && (required == 0 || (required & bits) == required)) ||
           (anyOf != 0 && (anyOf & bits) != 0);
}

bool PushRenderTargetStack(RenderExecuteState& state, const RenderExecuteState::StackEntry& entry)
{
    if (state.mTop + 1 >= RenderExecuteState::kStackSize)
    {
        // Sub-views that keep their parent's targets nest at most three deep: the binding stays.
        ENGINE_ASSERT(state.mTop + 1 < RenderExecuteState::kStackSize);
        ++state.mRefusedPushes;
        return false;
    }
    state.mStack[++state.mTop] = entry;
    return true;
}

uint32_t OrderRenderPassDispatches(const RenderPass& pass, const RenderView& view, const DispatchCall* const*& out)
{
    return OrderRecords(
        pass.mRecords.mpDispatches, pass.mRecords.mDispatchCount,
        [&view](const DispatchCall& dispatch) { return view.IsVisible(dispatch.mVisibilityIndex); }, out);
}

uint32_t OrderRenderPassDraws(const RenderPass& pass, const RenderView& view, const DrawCall* const*& out)
{
    return OrderRecords(
        pass.mRecords.mpDraws, pass.mRecords.mDrawCount,
        [&view](const DrawCall& draw) { return draw.mPrimitiveKind != 0 && view.IsVisible(draw.mVisibilityIndex); },
        out);
}

void ExecuteRenderPassRecords(const RenderPass& pass, const RenderView& view, RenderExecuteState& state)
{
    const RenderPassRecords& records = pass.mRecords;
    if (records.mDispatchCount != 0)
    {
        const DispatchCall* const* ordered = nullptr;
        const uint32_t count = OrderRenderPassDispatches(pass, view, ordered);
        for (uint32_t i = 0; i < count; ++i)
        {
            const DispatchCall& dispatch = *ordered[i];
            if (state.mpObserver != nullptr)
                state.mpObserver->OnDispatch(dispatch, dispatch.mSortKey);
            EffectDispatchItem item;
            item.mpProgram = dispatch.mpProgramSet;
            item.mPass = static_cast<int32_t>(dispatch.mProgramIndex);
            item.mpParameters = &dispatch.mParameters;
            item.mpPassParameters = dispatch.mpPassParameters;
            for (int32_t axis = 0; axis < 3; ++axis)
                item.mDimensions[axis] = dispatch.mThreadCounts[axis];
            item.mpArguments = dispatch.mpIndirectBuffer;
            item.mArgumentOffset = dispatch.mIndirectOffset;
            if (ExecuteEffectDispatch(item, state.mDraw))
                QXEffectCache::NoteDispatchUse(item);
        }
    }
    if (records.mDrawCount != 0)
    {
        const DrawCall* const* ordered = nullptr;
        const uint32_t count = OrderRenderPassDraws(pass, view, ordered);
        EffectDrawRun run;
        // Every field but the scissor (none for a graph's draws) is set for each draw.
        EffectDrawItem item;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Key order is not the order the records lie in on the heap: the record a few draws
            // ahead is fetched while this one is issued.
            if (i + kRecordPrefetchDistance < count)
                PrefetchRecord(ordered[i + kRecordPrefetchDistance]);
            const DrawCall& draw = *ordered[i];
            if (state.mpObserver != nullptr)
                state.mpObserver->OnDraw(draw, draw.mSortKey);
            item.mpProgram = draw.mpProgramSet;
            item.mPass = draw.mProgramIndex;
            item.mpVertexState = draw.mpGeometry;
            item.mIndexSlot = draw.mInputVariant;
            item.mpParameters = &draw.mParameters;
            item.mpPassParameters = draw.mpPassParameters;
            item.mRenderState = draw.mRenderState;
            item.mPrimitiveKind = draw.mPrimitiveKind;
            item.mStartIndex = draw.mFirst;
            item.mPrimitiveCount = draw.mCount;
            item.mInstanceCount = draw.mInstanceCount != 0 ? draw.mInstanceCount : 1;
            item.mpArguments = draw.mpIndirectBuffer;
            item.mArgumentOffset = draw.mIndirectOffset;
            if (ExecuteEffectDrawInRun(item, state.mDraw, run))
                QXEffectCache::NoteDrawUse(item);
        }
    }
}

void ExecuteRenderView(RenderView& view, RenderExecuteState& state, uint32_t inheritedBits,
                       const RenderSubViewOptions* options)
{
    if (view.mParams.mbEnabled == 0)
    {
        ReleaseRenderViewTargets(view, state.mpTargets);
        return;
    }
    if (state.mpObserver != nullptr)
        state.mpObserver->OnViewBegin(view);
    view.mPreExecuteCallbacks.RunAndClear(view, state.mFrameNumber);
    const uint32_t bits = RecordBits(view, inheritedBits);
    // The view's clip planes go with its draws (a sub-view has its own); the caller's come back
    // afterwards.
    Vector4 callerPlanes[4];
    const uint32_t callerPlaneCount = state.mClipPlaneCount;
    std::copy(std::begin(state.mClipPlanes), std::end(state.mClipPlanes), callerPlanes);
    state.mClipPlaneCount = TransformViewClipPlanes(view, state.mClipPlanes);
    state.mDraw.mpClipPlanes = state.mClipPlaneCount != 0 ? state.mClipPlanes : nullptr;
    state.mDraw.mClipPlaneCount = state.mClipPlaneCount;
    bool keepParent = options != nullptr && options->mbKeepParent != 0;
    bool restore = false;
    const int32_t topAtStart = state.mTop;

    for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
        {
            auto* link = static_cast<RenderSubViewLink*>(entry);
            RenderSubViewOptions linkOptions = link->mOptions;
            if (keepParent && linkOptions.mbKeepParent == 0)
                linkOptions.mbKeepParent = 1;
            const int32_t before = state.mTop;
            if (link->mpView != nullptr)
                ExecuteRenderView(*link->mpView, state, bits, &linkOptions);
            if (state.mTop > before)
            {
                keepParent = false;
                restore = options != nullptr && options->mbRestore != 0;
            }
            continue;
        }
        const int32_t before = state.mTop;
        ExecutePass(*static_cast<RenderPass*>(entry), view, state, bits, keepParent, options);
        if (state.mTop > before)
            restore = options != nullptr && options->mbRestore != 0;
    }

    if (restore && state.mTop > topAtStart)
    {
        SwapColorTargets(state.mpTargets, state.mStack[state.mTop].mTargets);
        --state.mTop;
        BindStackEntry(state, state.mStack[state.mTop]);
    }
    view.mPostExecuteCallbacks.RunAndClear(view, state.mFrameNumber);
    std::copy(std::begin(callerPlanes), std::end(callerPlanes), state.mClipPlanes);
    state.mClipPlaneCount = callerPlaneCount;
    state.mDraw.mpClipPlanes = callerPlaneCount != 0 ? state.mClipPlanes : nullptr;
    state.mDraw.mClipPlaneCount = callerPlaneCount;
    ReleaseViewDependencies(view, state.mpTargets);
    if (state.mpObserver != nullptr)
        state.mpObserver->OnViewEnd(view);
}

void ReleaseRenderViewTargets(const RenderView& view, FrameTargetTable* targets)
{
    ReleaseViewDependencies(view, targets);
    for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
        {
            const auto* link = static_cast<const RenderSubViewLink*>(entry);
            if (link->mpView != nullptr)
                ReleaseRenderViewTargets(*link->mpView, targets);
        }
        else
            ReleasePassTargets(*static_cast<const RenderPass*>(entry), targets);
    }
}

void ClearRenderViewEntries(RenderView& view)
{
    for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mEntryKind != RenderViewEntry::eKind_SubView)
            continue;
        auto* link = static_cast<RenderSubViewLink*>(entry);
        if (link->mpView != nullptr && link->mpView != &view)
            ClearRenderViewEntries(*link->mpView);
    }
    view.mEntries.Clear();
}

bool ExecuteRenderGraphViews(RenderFrameGraph& graph, const RenderFrameGraph::ExecuteContext& context)
{
    RenderFrameGraph* companion = context.mpThreadGraph != &graph ? context.mpThreadGraph : nullptr;
    const bool anyView = graph.GetViews().mCount != 0 || (companion != nullptr && companion->GetViews().mCount != 0);
    if (!anyView)
        return false;
    RenderExecuteState state;
    state.mFrameNumber = static_cast<uint32_t>(graph.GetFrameNumber());
    state.mpTargets = context.mpFrameTargets;
    state.mpObserver = context.mpObserver;
    state.mDraw.mpDevice = context.mpDevice != nullptr ? context.mpDevice : GetGFXPlatformContext();
    state.mDraw.mpBindings = context.mpParameterBindings;
    state.mDraw.mpInputLayouts = context.mpInputLayouts;
    if (state.mDraw.mpInputLayouts == nullptr && QXEffectCache::Get() != nullptr)
        state.mDraw.mpInputLayouts = &QXEffectCache::Get()->GetInputLayouts();
    state.mDraw.mpTargets = context.mpFrameTargets;
    state.mDraw.mFence = context.mFence;

    for (RenderView* view = graph.GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
        ExecuteRenderView(*view, state, 0, nullptr);
    if (companion != nullptr)
    {
        // The companion graph's passes name their own targets; they are bound afresh.
        state.mTop = 0;
        state.mStack[0] = RenderExecuteState::StackEntry();
        for (RenderView* view = companion->GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
            ExecuteRenderView(*view, state, 0, nullptr);
    }
    return state.mbBackBufferUsed;
}
