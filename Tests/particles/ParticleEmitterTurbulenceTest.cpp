// An emitter's geometry and colour turbulence seeds come from its manager's generator: two scenes
// run alike (as two runs of the game would) draw the same seeds, redraw them on the same frames and
// so write the same vertex bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ParticleEmitterTestSupport.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleVertex.h"

namespace
{
using emittertest::EmitterFixture;

class ParticleEmitterTurbulenceTest : public EmitterFixture
{
protected:
    struct Run
    {
        uint32_t firstGeometrySeed = 0;
        uint32_t firstColorSeed = 0;
        uint32_t geometrySeed = 0;
        uint32_t colorSeed = 0;
        std::vector<uint8_t> bytes;
    };

    // The bucket's sprites built as one view 10 units away sees them: every particle drawn.
    std::vector<uint8_t> SpriteBytes(ParticleBucketImpl<0>& bucket)
    {
        const int32_t particles = bucket.GetParticleCount();
        std::vector<ParticleCornerVertex<0>> vertices(4 * static_cast<size_t>(particles));
        int32_t drawn = -1;
        ParticleGeometryJobParams view;
        view.mViewMatrix.m[3][2] = -10.0f;
        view.mpSprite = mhSprite.GetObject();
        view.mpProperties = mhProperties.GetObject();
        view.mpBucket = &bucket;
        view.mpVertices = vertices.data();
        view.mVertexCapacity = static_cast<int64_t>(vertices.size());
        view.mpDrawCount = &drawn;
        ParticleBucketImpl<0>::BuildParticleGeometry(&view);
        EXPECT_EQ(drawn, particles);
        std::vector<uint8_t> bytes(vertices.size() * sizeof(vertices[0]));
        std::memcpy(bytes.data(), vertices.data(), bytes.size());
        return bytes;
    }

    // The agent's emitter with turbulence on, stepped for a second at 30 frames a second, then its
    // bucket's sprites built into a buffer.
    Run RunScene(Scene* scene, Agent* agent)
    {
        Run run;
        PropertySet& props = *agent->GetAgentProps();
        EXPECT_TRUE(AddModule(props, ModuleId::ParticleEmitter));
        props.SetKeyValue(Symbol("Emitter - Sprite"), mhSprite);
        props.SetKeyValue(Symbol("Emitter - Properties"), mhProperties);
        SetupAllAgentModules(agent);
        ParticleEmitter* emitter = ParticleEmitter::FindForAgent(agent);
        EXPECT_NE(emitter, nullptr);
        if (emitter == nullptr)
            return run;
        props.SetKeyValue(Symbol("Emitter - Geometry Turbulence"), 0.25f);
        props.SetKeyValue(Symbol("Emitter - Geometry Turbulence Delay"), 0.1f);
        props.SetKeyValue(Symbol("Emitter - Color Intensity Turbulence"), 0.5f);
        props.SetKeyValue(Symbol("Emitter - Color Turbulence Delay"), 0.2f);
        props.SetKeyValue(Symbol("Emitter - Spawn Rate"), 30.0f);
        props.SetKeyValue(Symbol("Emitter - PP Life Min"), 50.0f);
        props.SetKeyValue(Symbol("Emitter - PP Life Max"), 50.0f);
        props.CallPendingKeyCallbacks(true);
        run.firstGeometrySeed = emitter->mpState->mGeometrySeed;
        run.firstColorSeed = emitter->mpState->mColorSeed;
        for (int frame = 0; frame < 30; ++frame)
            scene->GetParticleManager()->Update(1.0f / 30.0f);
        run.geometrySeed = emitter->mpState->mGeometrySeed;
        run.colorSeed = emitter->mpState->mColorSeed;

        ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
        EXPECT_NE(bucket, nullptr);
        if (bucket != nullptr)
        {
            EXPECT_GT(bucket->GetParticleCount(), 20);
            run.bytes = SpriteBytes(*bucket);
        }
        return run;
    }
};

TEST_F(ParticleEmitterTurbulenceTest, TwoRunsWithTurbulenceDrawEqualSeedsAndWriteEqualVertexBytes)
{
    Scene* twinScene = mScenes.Make(scenetest::PerTestSceneName("emitter_turbulence_twin").c_str());
    twinScene->mbActive = true;
    Agent* twinAgent = scenetest::SceneHolder::AddAgentAt(twinScene, "SprayerTwin", Vector3());
    ASSERT_NE(twinAgent, nullptr);
    const Run one = RunScene(mScene, mAgent);
    const Run other = RunScene(twinScene, twinAgent);

    EXPECT_EQ(one.firstGeometrySeed, other.firstGeometrySeed);
    EXPECT_EQ(one.firstColorSeed, other.firstColorSeed);
    EXPECT_EQ(one.geometrySeed, other.geometrySeed);
    EXPECT_EQ(one.colorSeed, other.colorSeed);
    // The timers passed: both seeds were redrawn during the second.
    EXPECT_NE(one.geometrySeed, one.firstGeometrySeed);
    EXPECT_NE(one.colorSeed, one.firstColorSeed);
    ASSERT_FALSE(one.bytes.empty());
    EXPECT_EQ(one.bytes, other.bytes);
    twinAgent->GetAgentProps()->ClearKeys(false);
}

// Turbulence reaches the vertices: the same particles drawn with another seed differ.
TEST_F(ParticleEmitterTurbulenceTest, AnotherSeedMovesTheSprites)
{
    const Run one = RunScene(mScene, mAgent);
    ASSERT_FALSE(one.bytes.empty());
    ParticleEmitter* emitter = ParticleEmitter::FindForAgent(mAgent);
    ASSERT_NE(emitter, nullptr);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    emitter->mpState->mGeometrySeed = one.geometrySeed + 1;
    const std::vector<uint8_t> moved = SpriteBytes(*bucket);
    ASSERT_EQ(moved.size(), one.bytes.size());
    EXPECT_NE(moved, one.bytes);
}

} // namespace
