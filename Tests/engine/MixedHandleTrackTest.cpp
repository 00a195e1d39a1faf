// A keyframed track of a mixed resource handle finds its mixer in the animation it is routed into,
// whichever folder describes the handle, and the track's key comes out of that mixer. It runs with
// every layer started, so that every owner's handle row has run.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "animation/AnimatedValueDescriber.h"
#include "animation/Animation.h"
#include "animation/HandleMixer.h"
#include "animation/KeyframedValue.h"
#include "animation/MixerRouting.h"
#include "app/input/InputMapper.h"
#include "chore/StyleGuide.h"
#include "chore/StyleGuideRef.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "dialog/DialogResource.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageDatabase.h"
#include "movement/BlendGraph.h"
#include "movement/BlendGraphManager.h"
#include "movement/LocomotionDB.h"
#include "playback/PlaybackController.h"
#include "save/SaveGame.h"
#include "skeleton/Skeleton.h"

namespace
{
template <class R>
class MixedHandleTrackTest : public ::testing::Test
{
};

// The mixed resource types whose owners describe their handles beside themselves.
using OwnerDescribedHandleTypes =
    ::testing::Types<ActorAgentMapper, BlendGraph, BlendGraphManager, DialogResource, InputMapper, LanguageDatabase,
                     LocomotionDB, SaveGame, Skeleton, StyleGuide, StyleGuideRef, StyleIdleTransitionsRes>;
TYPED_TEST_SUITE(MixedHandleTrackTest, OwnerDescribedHandleTypes);

TYPED_TEST(MixedHandleTrackTest, AKeyframedTrackFindsItsMixerAndItsKeyMixes)
{
    using TrackHandle = Handle<TypeParam>;
    MetaClassDescription* resourceType = GetMetaClassDescription<TypeParam>();
    const std::string name = std::string("mixed_track.") + (resourceType->mpExt ? resourceType->mpExt : "res");
    const TrackHandle key = TrackHandle::HandleFromName(Symbol(name.c_str()));
    ASSERT_FALSE(key.IsNull());

    auto track = std::make_unique<KeyframedValue<TrackHandle>>();
    track->mName = Symbol("mixed handle track");
    ASSERT_TRUE(track->AddSample(0.0f, key, eTangentStepped));
    ASSERT_TRUE(track->AddSample(1.0f, key, eTangentStepped));

    Animation mix;
    AnimationMixerBase* mixer = FindOrAddMixer(mix, *track, track->GetValueKind(), 0);
    ASSERT_NE(mixer, nullptr) << "no mixer for " << GetMetaClassDescription<TrackHandle>()->GetName().c_str();
    EXPECT_EQ(mixer->GetValueClassDescription(), GetMetaClassDescription<TrackHandle>());

    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->Play();
    const float weight = 1.0f;
    mixer->AddValue(controller.Get(), std::move(track), HandleBase(), &weight);
    ComputedValue<TrackHandle> out;
    const float contribution = 1.0f;
    mixer->ComputeValue(&out, controller.Get(), 0.5f, &contribution);
    EXPECT_EQ(out.mValue.GetHandleObjectInfo(), key.GetHandleObjectInfo());
    EXPECT_EQ(out.mContribution, 1.0f);
    mixer->RemoveValuesOfController(controller.Get());
}
} // namespace
