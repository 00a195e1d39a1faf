#include "animation/SkeletonPoseMixer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "animation/AnimatedValueDescriber.h"
#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/TransitionMap.h"
#include "animation/compressed/PackedLanes.h"
#include "core/memory/ThreadTempAlloc.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
constexpr float kPoseFloor = 1e-6f;

float PoseFloor(float v)
{
    return v > kPoseFloor ? v : kPoseFloor;
}

float SumPoseLanes(const float* values, int32_t capacity)
{
    float sum = 0.0f;
    for (int32_t b = 0; b < capacity; ++b)
        sum += values[b];
    return sum;
}

// Sets or clears the controller's additive-pass bit for one child computation and puts it back.
class AdditivePassScope
{
public:
    AdditivePassScope(PlaybackController& controller, bool set)
        : mController(controller), mWasSet(controller.mFlags.Test(PlaybackController::eController_AdditivePass))
    {
        if (set)
            controller.mFlags.Set(PlaybackController::eController_AdditivePass);
        else
            controller.mFlags.Clear(PlaybackController::eController_AdditivePass);
    }
    ~AdditivePassScope()
    {
        if (mWasSet)
            mController.mFlags.Set(PlaybackController::eController_AdditivePass);
        else
            mController.mFlags.Clear(PlaybackController::eController_AdditivePass);
    }
    AdditivePassScope(const AdditivePassScope&) = delete;
    AdditivePassScope& operator=(const AdditivePassScope&) = delete;

private:
    PlaybackController& mController;
    bool mWasSet;
};

// The controller's contribution per bone, through the entry's transition map when it is loaded.
void TransitionWeights(AnimationMixerValueInfo& entry, const PoseSkeleton& skeleton, int32_t capacity, float* out)
{
    const PlaybackController& controller = *entry.mpController;
    const float u = controller.IsPlaying() ? controller.mActiveContribution : 0.0f;
    const auto* map = static_cast<const TransitionMap*>(entry.mhTransitionMap.GetObject());
    const int32_t bones = skeleton.GetBoneCount();
    if (map == nullptr)
    {
        for (int32_t b = 0; b < capacity; ++b)
            out[b] = u;
        return;
    }
    for (int32_t b = 0; b < capacity; ++b)
        out[b] = b < bones ? RemapBoneContribution(skeleton, b, u, *map) : u;
}

// The per-bone weights a child computes with: incoming x (transition x bone weight).
void EntryWeights(const float* incoming, const float* transition, const float* bone, int32_t capacity, float* out)
{
    for (int32_t b = 0; b < capacity; ++b)
        out[b] = incoming[b] * (transition[b] * bone[b]);
}

// The additive pass-through an entry leaves: (pass x mix - 1) x (transition x bone weight) + 1.
void AdditivePassThrough(const float* pass, float mix, const float* transition, const float* bone, int32_t capacity,
                         float* out)
{
    for (int32_t b = 0; b < capacity; ++b)
        out[b] = (pass[b] * mix - 1.0f) * (transition[b] * bone[b]) + 1.0f;
}

// Scales an additive transform by s: translation x s, rotation toward identity on its own side.
Transform ScaleAdditive(const Transform& t, float s)
{
    const float e = t.mRot.w >= 0.0f ? 1.0f : -1.0f;
    Quaternion r(t.mRot.x * s, t.mRot.y * s, t.mRot.z * s, e + (t.mRot.w - e) * s);
    const float n = 1.0f / std::sqrt(PoseFloor(r.Dot(r)));
    return Transform(Quaternion(r.x * n, r.y * n, r.z * n, r.w * n), t.mTrans * s);
}

// out x entry: rotations multiplied (out on the left), the entry's translation rotated by out's.
Transform ComposeAdditive(const Transform& out, const Transform& entry)
{
    const Vector3 v(out.mRot.x, out.mRot.y, out.mRot.z);
    const Vector3& t = entry.mTrans;
    const Vector3 vt(v.y * t.z - v.z * t.y, v.z * t.x - v.x * t.z, v.x * t.y - v.y * t.x);
    const Vector3 vvt(v.y * vt.z - v.z * vt.y, v.z * vt.x - v.x * vt.z, v.x * vt.y - v.y * vt.x);
    return Transform(out.mRot * entry.mRot, out.mTrans + t + vt * (2.0f * out.mRot.w) + vvt * 2.0f);
}

// The rows are kept four bones to a block (each row's four lanes side by side), so the blends below
// work a block at a time, a row of four lanes to a packed register: every lane does exactly the
// per-bone arithmetic in the same order (packed IEEE operations round each lane as the scalar one
// would, and contraction is off), and the block stays in registers between its steps.
constexpr int32_t kPoseLanes = 4;
using PoseBlock = PackedLanes[SkeletonPose::kRowCount];

void LoadPoseBlock(const float* rows, int32_t block, PoseBlock& out)
{
    for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
        out[row] = LoadPackedLanes(rows + SkeletonPose::kGroupFloats * block + kPoseLanes * row);
}

void StorePoseBlock(float* rows, int32_t block, const PoseBlock& in)
{
    for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
        StorePackedLanes(rows + SkeletonPose::kGroupFloats * block + kPoseLanes * row, in[row]);
}

PackedLanes PoseFloorLanes(PackedLanes v)
{
    const PackedLanes floor = {kPoseFloor, kPoseFloor, kPoseFloor, kPoseFloor};
    return v > floor ? v : floor;
}

// The weighted average of a priority group's entry poses (rotations sign-aligned, not normalised).
// The group's rows are `rows` when given (the caller's, written whole), else the scratch's.
bool BlendPosePriorityGroup(SkeletonPose* const* entries, int32_t count, SkeletonPose& group,
                            const PoseSkeleton& skeleton, FrameTempScope& scope, const float* total, float* rows)
{
    group = SkeletonPose(&skeleton);
    // The first entry writes every row and contribution of the group.
    if (!(count > 0 ? group.AllocateMainUncleared(scope) : group.AllocateMain(scope)))
        return false;
    if (rows != nullptr && count > 0)
        group.mpPose = rows;
    const int32_t blocks = group.mBoneCapacity / kPoseLanes;
    const PackedLanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    bool allFull = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const SkeletonPose& e = *entries[i];
        allFull = allFull && e.mCoverage == ePoseCoverage_Full;
        for (int32_t k = 0; k < blocks; ++k)
        {
            PoseBlock r;
            LoadPoseBlock(e.mpPose, k, r);
            const PackedLanes contribution = LoadPackedLanes(e.mpContribution + kPoseLanes * k);
            const PackedLanes w = contribution * (one / PoseFloorLanes(LoadPackedLanes(total + kPoseLanes * k)));
            PoseBlock g;
            PackedLanes groupContribution;
            if (i == 0)
            {
                for (int32_t row = 0; row < SkeletonPose::kRowCount; ++row)
                    g[row] = r[row] * w;
                groupContribution = contribution;
            }
            else
            {
                LoadPoseBlock(group.mpPose, k, g);
                groupContribution = LoadPackedLanes(group.mpContribution + kPoseLanes * k);
                groupContribution = contribution > groupContribution ? contribution : groupContribution;
                for (int32_t row = 0; row < 3; ++row)
                    g[row] = g[row] + r[row] * w;
                PackedLanes term[4];
                PackedLanes dot = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int32_t c = 0; c < 4; ++c)
                {
                    term[c] = r[3 + c] * w;
                    dot = dot + g[3 + c] * term[c];
                }
                const PackedLanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
                const PackedLanes sign = dot < zero ? -one : one;
                for (int32_t c = 0; c < 4; ++c)
                    g[3 + c] = g[3 + c] + sign * term[c];
            }
            StorePoseBlock(group.mpPose, k, g);
            StorePackedLanes(group.mpContribution + kPoseLanes * k, groupContribution);
        }
    }
    group.mCoverage = allFull ? ePoseCoverage_Full : ePoseCoverage_Partial;
    return true;
}

// Folds the groups from the lowest reached up into out's main rows and contributions (the lowest
// group's rows may be out's own). r and x are two scratch arrays of the capacity.
void FoldPosePriorityGroups(SkeletonPose* groups, int32_t count, SkeletonPose& out, uint32_t mixerFlags, float* r,
                            float* x, float* inverse)
{
    const int32_t capacity = out.mBoneCapacity;
    const SkeletonPose& lowest = groups[count - 1];
    if (lowest.mpPose != out.mpPose)
        std::memcpy(out.mpPose, lowest.mpPose, sizeof(float) * SkeletonPose::kRowCount * capacity);
    const bool normalised = (mixerFlags & eMixer_Normalised) != 0;
    for (int32_t b = 0; b < capacity; ++b)
    {
        r[b] = x[b] = lowest.mpContribution[b];
        inverse[b] = 1.0f / PoseFloor(out.mpContribution[b]);
    }
    const int32_t blocks = capacity / kPoseLanes;
    const PackedLanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    const PackedLanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = count - 2; i >= 0; --i)
    {
        const SkeletonPose& g = groups[i];
        for (int32_t k = 0; k < blocks; ++k)
        {
            const int32_t first = kPoseLanes * k;
            const PackedLanes a = LoadPackedLanes(g.mpContribution + first);
            PackedLanes t;
            if (normalised)
            {
                const PackedLanes sum = PoseFloorLanes(LoadPackedLanes(r + first) + a);
                StorePackedLanes(r + first, sum);
                t = a / sum;
            }
            else
            {
                t = a * LoadPackedLanes(inverse + first);
                const PackedLanes largest = LoadPackedLanes(x + first);
                StorePackedLanes(x + first, largest > a ? largest : a);
            }
            PoseBlock o;
            PoseBlock gr;
            LoadPoseBlock(out.mpPose, k, o);
            LoadPoseBlock(g.mpPose, k, gr);
            for (int32_t row = 0; row < 3; ++row)
                o[row] = o[row] + (gr[row] - o[row]) * t;
            PackedLanes dot = zero;
            for (int32_t c = 3; c < 7; ++c)
                dot = dot + o[c] * gr[c];
            const PackedLanes e = dot >= zero ? one : -one;
            PackedLanes length = zero;
            for (int32_t c = 3; c < 7; ++c)
            {
                o[c] = e * o[c] + (gr[c] - e * o[c]) * t;
                length = length + o[c] * o[c];
            }
            const PackedLanes floored = PoseFloorLanes(length);
            const PackedLanes root = {__builtin_sqrtf(floored[0]), __builtin_sqrtf(floored[1]),
                                      __builtin_sqrtf(floored[2]), __builtin_sqrtf(floored[3])};
            const PackedLanes n = one / root;
            for (int32_t c = 3; c < 7; ++c)
                o[c] = o[c] * n;
            StorePoseBlock(out.mpPose, k, o);
        }
    }
    std::memcpy(out.mpContribution, normalised ? r : x, sizeof(float) * capacity);
}
} // namespace

const float* GetPoseEntryBoneWeights(AnimationMixerValueInfo& entry, const PoseSkeleton& skeleton, int32_t capacity)
{
    const float* weights = entry.mpWeights != nullptr ? entry.mpWeights : PoseUnitWeights();
    if (weights == PoseUnitWeights())
        return weights;
    const int32_t* baseIndices = skeleton.GetBaseIndices();
    if (baseIndices == nullptr)
        return weights;
    if (entry.mpRemappedWeights != nullptr && entry.mRemapSerial == static_cast<int32_t>(skeleton.GetSerial()))
        return entry.mpRemappedWeights;
    delete[] entry.mpRemappedWeights;
    entry.mpRemappedWeights = new (std::nothrow) float[static_cast<size_t>(capacity > 0 ? capacity : 1)];
    if (entry.mpRemappedWeights == nullptr)
        return nullptr;
    const int32_t bones = skeleton.GetBoneCount();
    for (int32_t b = 0; b < capacity; ++b)
        entry.mpRemappedWeights[b] = b < bones && baseIndices[b] >= 0 ? weights[baseIndices[b]] : 0.0f;
    entry.mRemapSerial = static_cast<int32_t>(skeleton.GetSerial());
    return entry.mpRemappedWeights;
}

float RemapBoneContribution(const PoseSkeleton& skeleton, int32_t bone, float u, const TransitionMap& map)
{
    float result = u;
    int32_t best = -1;
    for (const auto& [group, info] : map.mTransitionRemappers)
    {
        float membership = 0.0f;
        if (!skeleton.GetGroupMembership(bone, group, membership) || !(membership >= 0.5f) || info.mPriority <= best)
            continue;
        best = info.mPriority;
        result = AnimatedValueHolder::SampleFloat(info.mRemapper.mRemapKeys, u);
    }
    return result;
}

MetaClassDescription* AnimationMixer<SkeletonPose>::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* AnimationMixer<SkeletonPose>::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<AnimationMixer<SkeletonPose>>();
}

void AnimationMixer<SkeletonPose>::AddValueNames(Set<Symbol>& names) const
{
    for (const MixerValueList* list : {&mActiveValues, &mInactiveValues})
        for (const AnimationMixerValueInfo* e = list->mpHead; e != nullptr; e = e->mpNextInMixer)
            if (e->mpValue != nullptr)
                e->mpValue->AddValueNames(names);
}

void AnimationMixer<SkeletonPose>::AddValue(PlaybackController* pController,
                                            std::unique_ptr<AnimationValueInterfaceBase> value,
                                            const HandleBase& hTransitionMap, const float* pWeights)
{
    AnimationValueInterfaceBase* holder = value.release();
    if (holder == nullptr)
        return;
    const Handle<TransitionMap> map(hTransitionMap.GetHandleObjectInfo());
    if (holder->GetValueClassDescription() == ::GetMetaClassDescription<Transform>())
    {
        if (holder->mFlags.Test(eAnimValue_NeedsRefresh))
            holder->Refresh();
        const float weight = pWeights != nullptr ? *pWeights : 1.0f;
        const bool additive = holder->mFlags.Test(eAnimValue_Additive);
        const bool transient = holder->mFlags.Test(eAnimValue_TransientTarget);
        AnimationMixerValueInfo* existing = FindValueInfo(pController, additive, transient);
        // Only a compound can take another bone; any other pose value of the same bits gets a
        // compound entry of its own.
        auto* compound = existing != nullptr && existing->mpValue != nullptr &&
                                 existing->mpValue->GetMetaClassDescription() ==
                                     ::GetMetaClassDescription<SkeletonPoseCompoundValue>()
                             ? static_cast<SkeletonPoseCompoundValue*>(existing->mpValue)
                             : nullptr;
        if (compound != nullptr)
        {
            if (!compound->AddEntry(holder, weight))
                ReleaseMixerChildValue(holder);
            return;
        }
        compound = SkeletonPoseCompoundValue::Create(mName, holder);
        if (compound == nullptr)
        {
            ReleaseMixerChildValue(holder);
            return;
        }
        if (additive)
            compound->mFlags.Set(eAnimValue_Additive);
        if (!compound->AddEntry(holder, weight))
            ReleaseMixerChildValue(holder);
        AnimationValueInterfaceBase* compoundHolder = compound;
        if (AddValueInfo(pController, compoundHolder, map, PoseUnitWeights()) == nullptr)
            ReleaseMixerChildValue(compoundHolder);
        return;
    }
    if (AddValueInfo(pController, holder, map, pWeights) == nullptr)
        ReleaseMixerChildValue(holder);
}

void AnimationMixer<SkeletonPose>::ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution)
{
    if (mFlags.Test(eMixer_Dirty))
        SortValues();
    auto* out = static_cast<SkeletonPose*>(pOutput);
    const int32_t active = mActiveValues.mCount;
    if (active <= 0 || mActiveValues.mpHead == nullptr || out == nullptr || out->mpSkeleton == nullptr ||
        out->mpPose == nullptr)
        return;
    const PoseSkeleton& skeleton = *out->mpSkeleton;
    const int32_t capacity = out->mBoneCapacity;
    const float* incoming = pContribution != nullptr ? pContribution : PoseUnitWeights();
    const bool skipPaused = mFlags.Test(eMixer_SkipPaused);

    // Per-bone arrays of the call: transition, entry weights, bone weights in use, group total,
    // pass c, group pass o, an entry's pass-through D, and three for the fold.
    enum
    {
        eTransition,
        eEntry,
        eTotal,
        ePass,
        eGroupPass,
        eEntryPass,
        eFoldSum,
        eFoldMax,
        eFoldInverse,
        eArrayCount
    };
    FrameTempScope scope;
    MixerScratch<float, 64> arrays(eArrayCount * capacity);
    if (capacity > 0 && arrays.Data() == nullptr)
        return;
    auto lanes = [&arrays, capacity](int32_t which) { return arrays.Data() + which * capacity; };
    float* transition = lanes(eTransition);
    float* entryWeights = lanes(eEntry);

    AnimationMixerValueInfo* entry = mActiveValues.mpHead;
    if (active == 1)
    {
        PlaybackController& controller = *entry->mpController;
        if (skipPaused && controller.GetRoot()->IsPaused())
            return;
        const float* boneWeights = GetPoseEntryBoneWeights(*entry, skeleton, capacity);
        if (boneWeights == nullptr || entry->mpValue == nullptr)
            return;
        TransitionWeights(*entry, skeleton, capacity, transition);
        EntryWeights(incoming, transition, boneWeights, capacity, entryWeights);
        out->mpBoneWeights = boneWeights;
        {
            AdditivePassScope pass(controller, true);
            entry->mpValue->ComputeValue(out, &controller, controller.mEffectiveTime, entryWeights);
        }
        if (out->mpAdditiveMix != nullptr &&
            (out->mAdditiveCoverage != ePoseCoverage_Full || controller.mAdditiveMix != 1.0f))
        {
            AdditivePassThrough(out->mpAdditiveMix, controller.mAdditiveMix, transition, boneWeights, capacity,
                                out->mpAdditiveMix);
            out->mAdditiveCoverage = PoseCoverageOf(SumPoseLanes(out->mpAdditiveMix, capacity), capacity);
        }
        return;
    }

    MixerScratch<SkeletonPose, 4> entryPoses(active);
    MixerScratch<SkeletonPose, 4> groups(active);
    MixerScratch<SkeletonPose*, 8> groupMembers(active);
    if (entryPoses.Data() == nullptr || groups.Data() == nullptr || groupMembers.Data() == nullptr)
        return;
    float* total = lanes(eTotal);
    float* pass = lanes(ePass);
    float* groupPass = lanes(eGroupPass);
    float* entryPass = lanes(eEntryPass);

    const bool startedAware = entry->mpController->mPriority >= mMinAdditivePriority;
    bool aware = startedAware;
    int32_t passState = ePoseCoverage_Full;
    int32_t groupPassState = ePoseCoverage_Full;
    if (aware)
        for (int32_t b = 0; b < capacity; ++b)
            pass[b] = groupPass[b] = 1.0f;
    int32_t priority = entry->mpController->mPriority;
    int32_t counted = 0;
    int32_t closed = 0;
    int32_t prepared = 0;
    bool firstAdditive = true;
    bool stopped = false;
    std::memset(total, 0, sizeof(float) * capacity);

    // Closes the current group into groups[closed]; answers whether the walk stops there.
    // The last group closed (mayStop false) is the lowest the fold starts from: it is blended
    // straight into out's rows, which the fold would otherwise copy it into.
    auto closeGroup = [&](bool mayStop) {
        SkeletonPose& group = groups.Data()[closed];
        for (int32_t i = 0; i < counted; ++i)
            groupMembers.Data()[i] = &entryPoses.Data()[i];
        if (!BlendPosePriorityGroup(groupMembers.Data(), counted, group, skeleton, scope, total,
                                    mayStop ? nullptr : out->mpPose))
            return false;
        ++closed;
        if (group.mCoverage == ePoseCoverage_Full)
        {
            out->mCoverage = ePoseCoverage_Full;
            std::memcpy(out->mpContribution, group.mpContribution, sizeof(float) * capacity);
            return mayStop && (!aware || passState == ePoseCoverage_None);
        }
        out->mCoverage = ePoseCoverage_Partial;
        for (int32_t b = 0; b < capacity; ++b)
            out->mpContribution[b] =
                group.mpContribution[b] > out->mpContribution[b] ? group.mpContribution[b] : out->mpContribution[b];
        return false;
    };

    for (int32_t seen = 0; entry != nullptr && seen < active; entry = entry->mpNextInMixer, ++seen)
    {
        PlaybackController& controller = *entry->mpController;
        if (controller.mPriority != priority)
        {
            if (aware)
            {
                if (groupPassState == ePoseCoverage_None)
                {
                    for (int32_t b = 0; b < capacity; ++b)
                    {
                        pass[b] = 0.0f;
                        groupPass[b] = 1.0f;
                    }
                    passState = ePoseCoverage_None;
                }
                else if (groupPassState == ePoseCoverage_Partial)
                {
                    for (int32_t b = 0; b < capacity; ++b)
                    {
                        pass[b] *= groupPass[b];
                        groupPass[b] = 1.0f;
                    }
                    passState = PoseCoverageOf(SumPoseLanes(pass, capacity), capacity);
                }
                groupPassState = ePoseCoverage_Full;
            }
            if (counted > 0 && closeGroup(true))
            {
                stopped = true;
                break;
            }
            priority = controller.mPriority;
            counted = 0;
            std::memset(total, 0, sizeof(float) * capacity);
            if (aware && priority < mMinAdditivePriority)
                aware = false;
        }
        if (skipPaused && controller.GetRoot()->IsPaused())
            continue;
        if (entry->mpValue == nullptr)
            continue;
        const float* boneWeights = GetPoseEntryBoneWeights(*entry, skeleton, capacity);
        if (boneWeights == nullptr)
            continue;

        // The entry's pose record: made the first time its index is used, reset afterwards. One
        // that cannot be had skips the entry, which then contributes nothing.
        SkeletonPose& pose = entryPoses.Data()[counted];
        if (counted >= prepared)
        {
            pose = SkeletonPose(&skeleton);
            if (!(aware ? pose.Allocate(scope) : pose.AllocateMain(scope)))
                continue;
            ++prepared;
        }
        else
        {
            pose.Reset(aware && pose.mpAdditivePose != nullptr);
        }
        pose.mpBoneWeights = boneWeights;
        TransitionWeights(*entry, skeleton, capacity, transition);
        EntryWeights(incoming, transition, boneWeights, capacity, entryWeights);
        if (aware)
        {
            AdditivePassScope passScope(controller, passState != ePoseCoverage_None);
            entry->mpValue->ComputeValue(&pose, &controller, controller.mEffectiveTime, entryWeights);
        }
        else
        {
            entry->mpValue->ComputeValue(&pose, &controller, controller.mEffectiveTime, entryWeights);
        }
        if (pose.mCoverage != ePoseCoverage_None)
        {
            for (int32_t b = 0; b < capacity; ++b)
                total[b] += pose.mpContribution[b];
            ++counted;
        }
        if (!aware || pose.mpAdditivePose == nullptr || out->mpAdditivePose == nullptr)
            continue;
        if (!entry->mpValue->mFlags.Test(eAnimValue_Additive) && controller.mAdditiveMix == 1.0f)
            continue;
        AdditivePassThrough(pose.mpAdditiveMix, controller.mAdditiveMix, transition, boneWeights, capacity, entryPass);
        if (firstAdditive)
        {
            firstAdditive = false;
            std::memcpy(groupPass, entryPass, sizeof(float) * capacity);
            std::memcpy(out->mpAdditivePose, pose.mpAdditivePose, sizeof(float) * SkeletonPose::kRowCount * capacity);
        }
        else
        {
            for (int32_t b = 0; b < capacity; ++b)
            {
                groupPass[b] = entryPass[b] < groupPass[b] ? entryPass[b] : groupPass[b];
                Transform mine;
                Transform theirs;
                SkeletonPose::GetBoneTransform(out->mpAdditivePose, b, mine);
                SkeletonPose::GetBoneTransform(pose.mpAdditivePose, b, theirs);
                if (passState != ePoseCoverage_Full)
                    theirs = ScaleAdditive(theirs, pass[b]);
                SkeletonPose::SetBoneTransform(out->mpAdditivePose, b, ComposeAdditive(mine, theirs));
            }
        }
        groupPassState = PoseCoverageOf(SumPoseLanes(groupPass, capacity), capacity);
    }

    if (!stopped && counted > 0)
        closeGroup(false);
    if (closed > 0)
        FoldPosePriorityGroups(groups.Data(), closed, *out, mFlags.mFlags, lanes(eFoldSum), lanes(eFoldMax),
                               lanes(eFoldInverse));
    if (startedAware && out->mpAdditiveMix != nullptr)
    {
        for (int32_t b = 0; b < capacity; ++b)
            out->mpAdditiveMix[b] = groupPass[b] * pass[b];
        out->mAdditiveCoverage = PoseCoverageOf(SumPoseLanes(out->mpAdditiveMix, capacity), capacity);
    }
}

// One member, the base part; made in the mixer pool like every typed mixer.
static void DescribeSkeletonPoseMixer(MetaClassDescription* d)
{
    using C = AnimationMixer<SkeletonPose>;
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, C>::kTable);
}

META_DESCRIPTION_GETTER(AnimationMixer<SkeletonPose>, &DescribeSkeletonPoseMixer)
