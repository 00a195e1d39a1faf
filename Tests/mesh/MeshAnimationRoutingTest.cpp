// The animation manager's routing to an agent's mesh: texture channel values of an applied
// animation reach the mesh's channel mixers, a refresh publishes them as runtime keys, and a
// removed controller's contributions leave again. Without the mesh bit nothing is routed.

#include <memory>
#include <vector>

#include "MeshObjectFixture.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationMixerBase.h"
#include "animation/SingleValue.h"
#include "playback/PlaybackController.h"

namespace
{
using meshtest::MeshObjectTest;

class MeshAnimationRoutingTest : public MeshObjectTest
{
protected:
    void TearDown() override
    {
        mControllers.clear();
        PlaybackController::FlushDeleted();
        MeshObjectTest::TearDown();
        PlaybackController::FlushDeleted();
        mAnimations.clear();
    }

    // An animation of one value of the kind under the name, kept for the test's length.
    Animation* TextureAnimation(const char* name, int32_t kind, float value)
    {
        auto animation = std::make_unique<Animation>();
        auto* track = new SingleValue<float>(value);
        track->mName = Symbol(name);
        track->SetMixFlags(static_cast<uint32_t>(kind));
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
        animation->mLength = 1.0f;
        mAnimations.push_back(std::move(animation));
        return mAnimations.back().get();
    }

    Ptr<PlaybackController> Playing()
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetLength(1.0f);
        controller->Play();
        mControllers.push_back(controller);
        return controller;
    }

    static MeshLegacyTextureAnimatedValues& AddEntry(RenderObject_Mesh* mesh, const char* valueName,
                                                     const char* parameterName)
    {
        MeshLegacyTextureAnimatedValues& entry = *mesh->mLegacyTextureAnimatedValues.AddDefault();
        entry.mValueName = Symbol(valueName);
        entry.mParameterName = Symbol(parameterName);
        return entry;
    }

    static int32_t Contributions(const AnimationMixerBase* mixer)
    {
        return mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount;
    }

    std::vector<std::unique_ptr<Animation>> mAnimations;
    std::vector<Ptr<PlaybackController>> mControllers;
};

TEST_F(MeshAnimationRoutingTest, TextureValuesReachTheMeshAndLeaveWithTheirController)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Routed");
    ASSERT_NE(mesh, nullptr);
    AddEntry(mesh, "Wall.Anim", "Wall");
    AnimationManager* manager = AnimationManager::GetOrCreate(mesh->mpAgent.Get());
    ASSERT_NE(manager, nullptr);
    Ptr<PlaybackController> controller = Playing();

    // Kind 17 is the move U channel, slot 0.
    manager->ApplyAnimation(controller, TextureAnimation("Wall.Anim", 17, 0.75f), AnimationManager::eApply_All,
                            Handle<TransitionMap>());
    AnimationMixerBase* moveU = mesh->mLegacyTextureAnimatedValues[0].mMixers[0];
    ASSERT_NE(moveU, nullptr);
    EXPECT_EQ(Contributions(moveU), 1);

    manager->Refresh(AnimationManager::eApply_Mesh);
    const float* published = mesh->mpAgent->GetRuntimeProps()->GetKeyValue<float>(Symbol("Wall - Move U"));
    ASSERT_NE(published, nullptr);
    EXPECT_FLOAT_EQ(*published, 0.75f);

    manager->RemoveController(controller.Get());
    EXPECT_EQ(Contributions(moveU), 0);
}

TEST_F(MeshAnimationRoutingTest, WithoutTheMeshBitOrOfAnotherKindNothingIsRouted)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Unrouted");
    ASSERT_NE(mesh, nullptr);
    AddEntry(mesh, "Wall.Anim", "Wall");
    AnimationManager* manager = AnimationManager::GetOrCreate(mesh->mpAgent.Get());
    ASSERT_NE(manager, nullptr);
    struct Case
    {
        int32_t mFlags;
        int32_t mKind;
    };
    for (const Case& c : {Case{AnimationManager::eApply_All & ~AnimationManager::eApply_Mesh, 17},
                          Case{AnimationManager::eApply_All, 16}, Case{AnimationManager::eApply_All, 64}})
    {
        SCOPED_TRACE(::testing::Message() << "flags " << c.mFlags << " kind " << c.mKind);
        manager->ApplyAnimation(Playing(), TextureAnimation("Wall.Anim", c.mKind, 0.5f), c.mFlags,
                                Handle<TransitionMap>());
        for (AnimationMixerBase* mixer : mesh->mLegacyTextureAnimatedValues[0].mMixers)
            EXPECT_EQ(mixer, nullptr);
    }
    manager->Refresh(AnimationManager::eApply_Mesh);
    EXPECT_EQ(mesh->mpAgent->GetRuntimeProps()->GetKeyValue<float>(Symbol("Wall - Move U")), nullptr);
}
} // namespace
