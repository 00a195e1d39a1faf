// Emitter states: their pool, their counted references, defaults and the clamps of their keys.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ParticleTestSupport.h"
#include "core/memory/ObjectPool.h"
#include "particles/ParticleEmitterState.h"

using particletest::MakeEmitterState;

namespace
{

TEST(ParticleEmitterStateTest, StatesComeFromThe608BytePoolAndGoBackWithTheLastReference)
{
    ObjectPool* pool = FindPoolForSize(608);
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->GetElementSize(), 608);
    const uint64_t before = pool->GetUsedBytes();
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        ASSERT_TRUE(state);
        EXPECT_EQ(static_cast<void*>(&state->mRefCount), static_cast<void*>(state.Get())); // the first field
        EXPECT_EQ(pool->GetUsedBytes(), before + static_cast<uint64_t>(pool->GetElementSize()));
        Ptr<ParticleEmitterState> second = state;
        EXPECT_EQ(state->GetRefCount(), 2);
        second = nullptr;
        EXPECT_EQ(state->GetRefCount(), 1);
        EXPECT_EQ(pool->GetUsedBytes(), before + static_cast<uint64_t>(pool->GetElementSize()));
    }
    EXPECT_EQ(pool->GetUsedBytes(), before);
}

TEST(ParticleEmitterStateTest, NewStatesHoldTheEmitterDefaults)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->mLifeUpdate, 1.0f);
    EXPECT_EQ(state->mGlobalDrag, 0.0f);
    EXPECT_EQ(state->mGlobalTint, Color(1, 1, 1, 1));
    EXPECT_EQ(state->mLightingContribution, 1.0f);
    EXPECT_EQ(state->mFadeNearStart, 1.0f);
    EXPECT_EQ(state->mFadeNearEnd, 0.5f);
    EXPECT_EQ(state->mFadeFarStart, 299.0f);
    EXPECT_EQ(state->mFadeFarEnd, 300.0f);
    EXPECT_EQ(state->mConstraintType, eEmitterConstraintType_None);
    EXPECT_TRUE(state->mbVisible);
    EXPECT_EQ(state->mGlobalAlpha, 1.0f);
    EXPECT_EQ(state->mCameraAngleAlphaFalloff, 1.0f);
    EXPECT_EQ(state->mpEmitter, nullptr);
}

TEST(ParticleEmitterStateTest, KeySettersStoreTheirClampedValues)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* key;
        std::function<void(ParticleEmitterState&)> set;
        std::function<float(const ParticleEmitterState&)> read;
        float expected;
    };
    const auto life = [](const ParticleEmitterState& s) { return s.mLifeUpdate; };
    const auto drag = [](const ParticleEmitterState& s) { return s.mGlobalDrag; };
    const auto dragBySpeed = [](const ParticleEmitterState& s) { return s.mGlobalDragBySpeed; };
    const auto timeScale = [](const ParticleEmitterState& s) { return s.mTimeScaleKey; };
    const auto intensity = [](const ParticleEmitterState& s) { return s.mColorIntensityTurbulence; };
    const auto alpha = [](const ParticleEmitterState& s) { return s.mColorAlphaTurbulence; };
    const auto lighting = [](const ParticleEmitterState& s) { return s.mLightingContribution; };
    const auto rotationPP = [](const ParticleEmitterState& s) { return s.mGeometryRotationPP; };
    const auto rotation = [](const ParticleEmitterState& s) { return s.mGeometryRotation; };
    const auto constraint = [](const ParticleEmitterState& s) { return s.mConstraintLength; };
    const Case cases[] = {
        {"life update 0.5", [](ParticleEmitterState& s) { s.SetLifeUpdate(0.5f); }, life, 0.5f},
        {"life update 0", [](ParticleEmitterState& s) { s.SetLifeUpdate(0.0f); }, life, 0.0f},
        {"life update -2", [](ParticleEmitterState& s) { s.SetLifeUpdate(-2.0f); }, life, 0.0f},
        {"drag 12", [](ParticleEmitterState& s) { s.SetGlobalDrag(12.0f); }, drag, 10.0f},
        {"drag -1", [](ParticleEmitterState& s) { s.SetGlobalDrag(-1.0f); }, drag, 0.0f},
        {"drag NaN", [&](ParticleEmitterState& s) { s.SetGlobalDrag(nan); }, drag, 0.0f},
        {"drag 3", [](ParticleEmitterState& s) { s.SetGlobalDrag(3.0f); }, drag, 3.0f},
        {"drag by speed -1", [](ParticleEmitterState& s) { s.SetGlobalDragBySpeed(-1.0f); }, dragBySpeed, 0.0f},
        {"time scale -1", [](ParticleEmitterState& s) { s.SetTimeScaleKey(-1.0f); }, timeScale, 0.0f},
        {"time scale NaN", [&](ParticleEmitterState& s) { s.SetTimeScaleKey(nan); }, timeScale, 0.0f},
        {"intensity 1.5", [](ParticleEmitterState& s) { s.SetColorIntensityTurbulence(1.5f); }, intensity, 1.0f},
        {"intensity NaN", [&](ParticleEmitterState& s) { s.SetColorIntensityTurbulence(nan); }, intensity, 1.0f},
        {"alpha turbulence 0.25", [](ParticleEmitterState& s) { s.SetColorAlphaTurbulence(0.25f); }, alpha, 0.25f},
        {"lighting 2", [](ParticleEmitterState& s) { s.SetLightingContribution(2.0f); }, lighting, 1.0f},
        {"lighting NaN", [&](ParticleEmitterState& s) { s.SetLightingContribution(nan); }, lighting, 0.0f},
        {"rotation PP on", [](ParticleEmitterState& s) { s.SetGeometryRotationPP(true); }, rotationPP, 1.0f},
        {"rotation 180 degrees", [](ParticleEmitterState& s) { s.SetGeometryRotationDegrees(180.0f); }, rotation,
         180.0f * 0.017453292f},
        {"constraint 0 length", [](ParticleEmitterState& s) { s.SetConstraintLength(0.0f, 0.0f, 0.5f); }, constraint,
         1.0f},
        {"constraint 2, R 0.5, r 0.5", [](ParticleEmitterState& s) { s.SetConstraintLength(2.0f, 0.5f, 0.5f); },
         constraint, 1.5f},
        {"constraint R above 0.99", [](ParticleEmitterState& s) { s.SetConstraintLength(1.0f, 3.0f, 0.0f); },
         constraint, 1.0f - 0.99f},
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        ASSERT_TRUE(state);
        c.set(*state);
        EXPECT_FLOAT_EQ(c.read(*state), c.expected) << c.key;
    }
}

TEST(ParticleEmitterStateTest, FadeDistancesKeepTheirInverseRanges)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    state->SetFadeDistances(4.0f, 2.0f, 50.0f, 60.0f);
    EXPECT_FLOAT_EQ(state->mFadeNearInvRange, 0.5f);
    EXPECT_FLOAT_EQ(state->mFadeFarInvRange, 0.1f);
    state->SetFadeDistances(1.0f, 3.0f, 10.0f, 10.0f); // empty ranges use 0.001
    EXPECT_FLOAT_EQ(state->mFadeNearInvRange, 1000.0f);
    EXPECT_FLOAT_EQ(state->mFadeFarInvRange, 1000.0f);
    EXPECT_EQ(state->mFadeNearEnd, 3.0f);
}

} // namespace
