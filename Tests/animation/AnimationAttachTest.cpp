// Attaching an animation to a chore agent: which values take part, the skeleton-pose compound,
// the root copy, renamed location tracks, and what happens to refused values.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "animation/Animation.h"
#include "animation/AnimationAttach.h"
#include "animation/ChoreAttachRequest.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"

namespace animationattach
{

struct Offer
{
    Symbol mName;
    int32_t mKind;
    bool mCreated;
    uint32_t mFlags;
};

class RecordingRequest : public ChoreAttachRequest
{
public:
    RecordingRequest() : mController(PlaybackController::New()) {}
    ~RecordingRequest() override
    {
        mTaken.clear();
        mController = nullptr;
        PlaybackController::FlushDeleted();
    }

    PlaybackController* GetController() const override { return mController.Get(); }
    uint32_t GetChoreResourceFlags() const override { return mChoreFlags; }
    String RemapAgentName(const String& name) const override { return name == String("old") ? String("new") : name; }
    bool ApplyResources(AnimationValueInterfaceBase& value, bool created) override
    {
        mOffers.push_back({value.mName, value.GetValueKind(), created, value.mFlags.mFlags});
        mRefCountsDuringOffers.push_back(mController->GetRefCount());
        if (mRefuse)
            return false;
        if (created)
            mTaken.emplace_back(&value);
        return true;
    }

    void SetControllerFlags(uint32_t flags) { mController->mFlags.Set(flags); }
    // The compounds taken, in offer order.
    std::vector<SkeletonPoseCompoundValue*> Compounds() const
    {
        std::vector<SkeletonPoseCompoundValue*> compounds;
        for (const auto& value : mTaken)
            if (auto* compound = dynamic_cast<SkeletonPoseCompoundValue*>(value.get()))
                compounds.push_back(compound);
        return compounds;
    }
    // The names and weights of the one compound taken.
    std::vector<Symbol> CompoundEntries() const
    {
        std::vector<Symbol> names;
        for (SkeletonPoseCompoundValue* compound : Compounds())
            for (int32_t i = 0; i < compound->mBlendEntries.GetSize(); ++i)
                names.push_back(compound->mBlendEntries[i].mpBoneValue->mName);
        return names;
    }
    std::vector<float> CompoundWeights() const
    {
        std::vector<float> weights;
        for (SkeletonPoseCompoundValue* compound : Compounds())
            for (int32_t i = 0; i < compound->mBlendEntries.GetSize(); ++i)
                weights.push_back(compound->mBlendEntries[i].mEntryWeight);
        return weights;
    }

    Ptr<PlaybackController> mController;
    uint32_t mChoreFlags = 0;
    bool mRefuse = false;
    std::vector<Offer> mOffers;
    std::vector<int32_t> mRefCountsDuringOffers;
    std::vector<std::unique_ptr<AnimationValueInterfaceBase>> mTaken;
};

// A value of the animation: a two-key float track (one key when `constant`) of the given kind and
// flags.
void AddValue(Animation& animation, const char* name, int32_t kind, uint32_t flags = 0, bool constant = false)
{
    auto* track = new KeyframedValue<Transform>();
    track->mName = Symbol(name);
    track->AddSample(0.0f, Transform(), eTangentKnot);
    if (!constant)
        track->AddSample(1.0f, Transform(), eTangentKnot);
    track->SetMixFlags(static_cast<uint32_t>(kind));
    track->mFlags.Set(flags);
    // Per-bone values of one skeleton: the compound takes homogeneous ones only.
    if (kind == eAttachKind_SkeletonPose)
        track->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
    animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
}

void AddLocationTrack(Animation& animation, const char* name, std::vector<const char*> agents)
{
    auto* track = new KeyframedValue<LocationInfo>();
    track->mName = Symbol(name);
    float time = 0.0f;
    for (const char* agent : agents)
    {
        LocationInfo location;
        location.mAttachmentAgent = agent;
        track->AddSample(time++, location, eTangentKnot);
    }
    track->mFlags.Set(kAttachValueMovesAgent);
    animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
}

std::vector<Symbol> Names(std::vector<const char*> texts)
{
    std::vector<Symbol> names;
    for (const char* text : texts)
        names.push_back(Symbol(text));
    return names;
}

std::vector<Symbol> OfferedNames(const RecordingRequest& request)
{
    std::vector<Symbol> names;
    for (const Offer& offer : request.mOffers)
        names.push_back(offer.mName);
    return names;
}

TEST(AnimationAttachTest, ValuesTakePartByTheControllersAndTheChoresFlags)
{
    struct Case
    {
        const char* mpWhat;
        uint32_t mControllerFlags;
        uint32_t mChoreFlags;
        std::vector<const char*> mOffered;
    };
    const std::vector<Case> cases = {
        {"everything", 0, 0, {"plain", "still", "mover", "placer", "SkeletonPose"}},
        {"no constants", 0x1, 0, {"plain", "mover", "placer", "SkeletonPose"}},
        {"no placement", 0, 0x1, {"plain", "still", "SkeletonPose"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        Animation animation;
        AddValue(animation, "plain", 0);
        AddValue(animation, "still", 0, 0, true);
        AddValue(animation, "mover", eAttachKind_Mover);
        AddValue(animation, "placer", 0, kAttachValueMovesAgent);
        AddValue(animation, "bone", eAttachKind_SkeletonPose);
        RecordingRequest request;
        request.SetControllerFlags(c.mControllerFlags);
        request.mChoreFlags = c.mChoreFlags;
        AttachAnimationToController(animation, request);
        EXPECT_EQ(OfferedNames(request), Names(c.mOffered));
        EXPECT_EQ(request.CompoundEntries(), Names({"bone"}));
    }
}

TEST(AnimationAttachTest, PoseValuesGoIntoOneCompoundOfferedLastAndTheRootIsCopied)
{
    Animation animation;
    AddValue(animation, "root", eAttachKind_SkeletonPose, 0x80000);
    AddValue(animation, "plain", 0);
    AddValue(animation, "arm", eAttachKind_SkeletonPose, 0x100000);
    RecordingRequest request;
    AttachAnimationToController(animation, request);
    EXPECT_EQ(request.Compounds().size(), 1u);
    EXPECT_EQ(request.CompoundEntries(), Names({"root", "arm"}));
    EXPECT_EQ(request.CompoundWeights(), (std::vector<float>{1.0f, 1.0f}));
    ASSERT_EQ(OfferedNames(request), Names({"root", "plain", "SkeletonPose"}));
    const Offer& root = request.mOffers[0];
    EXPECT_EQ(root.mKind, eAttachKind_RootPose);
    EXPECT_TRUE(root.mCreated);
    EXPECT_EQ(root.mFlags & kAttachValueCreated, kAttachValueCreated);
    const Offer& compound = request.mOffers[2];
    EXPECT_EQ(compound.mKind, eAttachKind_PoseCompound);
    EXPECT_TRUE(compound.mCreated);
    // The created bit and the pose-space bits of the first pose value, and the mark of a compound
    // of homogeneous per-bone values.
    EXPECT_EQ(compound.mFlags & 0xFFFFFF,
              kAttachValueCreated | 0x80000 | static_cast<uint32_t>(SkeletonPoseCompoundValue::eCompound_Homogeneous));
    // The animation's own root value keeps its kind.
    EXPECT_EQ(animation.mValues[0]->GetValueKind(), eAttachKind_SkeletonPose);
}

TEST(AnimationAttachTest, AnimationWithoutPoseValuesMakesNoCompound)
{
    Animation animation;
    AddValue(animation, "plain", 0);
    RecordingRequest request;
    AttachAnimationToController(animation, request);
    EXPECT_TRUE(request.Compounds().empty());
    EXPECT_EQ(OfferedNames(request), Names({"plain"}));
}

TEST(AnimationAttachTest, LocationTracksAreCopiedOnlyWhenTheChoreRenamesTheirAgents)
{
    struct Case
    {
        std::vector<const char*> mAgents;
        bool mCopied;
        std::vector<std::string> mAgentsOffered;
    };
    const std::vector<Case> cases = {
        {{"keep", "other"}, false, {"keep", "other"}},
        {{"keep", "old"}, true, {"keep", "new"}},
    };
    for (const Case& c : cases)
    {
        Animation animation;
        AddLocationTrack(animation, "place", c.mAgents);
        RecordingRequest request;
        AttachAnimationToController(animation, request);
        ASSERT_EQ(request.mOffers.size(), 1u);
        EXPECT_EQ(request.mOffers[0].mCreated, c.mCopied);
        auto* offered = c.mCopied ? static_cast<KeyframedValue<LocationInfo>*>(request.mTaken[0].get())
                                  : static_cast<KeyframedValue<LocationInfo>*>(animation.mValues[0].Get());
        std::vector<std::string> agents;
        for (int32_t i = 0; i < offered->mSamples.GetSize(); ++i)
            agents.push_back(offered->mSamples[i].mValue.mAttachmentAgent.c_str());
        EXPECT_EQ(agents, c.mAgentsOffered);
        // The animation's own track keeps its names.
        auto* own = static_cast<KeyframedValue<LocationInfo>*>(animation.mValues[0].Get());
        EXPECT_EQ(std::string(own->mSamples[1].mValue.mAttachmentAgent.c_str()), c.mAgents[1]);
    }
}

TEST(AnimationAttachTest, RefusedValuesMadeHereAreDestroyedAndTheOperationAnswersOne)
{
    Animation animation;
    AddValue(animation, "root", eAttachKind_SkeletonPose);
    AddLocationTrack(animation, "place", {"old"});
    RecordingRequest request;
    request.mRefuse = true;
    ObjectPool* compoundPool = FindPoolForSize(sizeof(SkeletonPoseCompoundValue));
    ASSERT_NE(compoundPool, nullptr);
    const uint64_t compoundBytes = compoundPool->GetUsedBytes();
    MetaClassDescription* description = GetMetaClassDescription<Animation>();
    ASSERT_NE(description->GetOperation(eMetaOpId_AttachToController), nullptr);
    EXPECT_EQ(PerformMetaOperation(&animation, description, nullptr, eMetaOpId_AttachToController, nullptr, &request),
              eMetaOp_Succeed);
    EXPECT_EQ(OfferedNames(request), Names({"root", "place", "SkeletonPose"}));
    // The refused compound went back to its pool.
    EXPECT_EQ(compoundPool->GetUsedBytes(), compoundBytes);
    EXPECT_TRUE(request.mTaken.empty());
    EXPECT_EQ(request.mController->GetResourceLockCount(), 0);
    EXPECT_EQ(animation.mValues.GetSize(), 2);
}

TEST(AnimationAttachTest, TheControllerIsHeldWhileValuesAreOffered)
{
    Animation animation;
    AddValue(animation, "plain", 0);
    AddValue(animation, "bone", eAttachKind_SkeletonPose);
    RecordingRequest request;
    const int32_t outside = request.mController->GetRefCount();
    AttachAnimationToController(animation, request);
    EXPECT_EQ(request.mRefCountsDuringOffers, (std::vector<int32_t>{outside + 1, outside + 1}));
    EXPECT_EQ(request.mController->GetRefCount(), outside);
}

} // namespace animationattach
