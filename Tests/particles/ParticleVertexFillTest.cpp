// Filling one vertex record: sprite frames, colour packing and turbulence, the angle of each
// member, the groups of N, the sampling writers, and the fade of an emitter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticleVertexWriters.h"
#include "render/ParticleSprite.h"

using particletest::MakeEmitterState;

namespace
{

// A depth at which the default fade is 1.
constexpr float kUnfadedDepth = 10.0f;

template <int N>
typename ParticleBucketImpl<N>::ParticleEntry FillEntry(const Ptr<ParticleEmitterState>& state)
{
    typename ParticleBucketImpl<N>::ParticleEntry entry;
    entry.mpEmitterState = state;
    entry.mColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    entry.mScale = Vector2(2.0f, 1.0f);
    entry.mLife = 4.0f;
    entry.mAge = 1.0f;
    entry.mSpriteAnimation = -1;
    return entry;
}

template <int N>
ParticleVertex<N> FillOne(const typename ParticleBucketImpl<N>::ParticleEntry& entry, RandomGenerator& random,
                          const ParticleSprite* pSprite = nullptr, float animationTime = 0.0f,
                          const ParticleProperties* pProperties = nullptr, float depth = kUnfadedDepth)
{
    ParticleVertex<N> record;
    ClearParticleVertex<N>(record);
    ParticleBucketImpl<N>::FillVertices(record, entry, pProperties, pSprite, depth, animationTime, 0.0f, random);
    return record;
}

bool SameGenerator(const RandomGenerator& a, const RandomGenerator& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

TEST(ParticleVertexFillTest, RecordsHaveTheBytesOfTheirVertexDeclaration)
{
    ParticleVertexDeclaration declaration;
    declaration.Build(0, false);
    EXPECT_EQ(static_cast<int32_t>(sizeof(ParticleCornerVertex<0>)), declaration.GetVertexSize());
    declaration = {};
    declaration.Build(30, false);
    EXPECT_EQ(static_cast<int32_t>(sizeof(ParticleCornerVertex<30>)), declaration.GetVertexSize());
    declaration = {};
    declaration.Build(13, true);
    EXPECT_EQ(static_cast<int32_t>(sizeof(ParticleVertex<13>)), declaration.GetVertexSize());
    ParticleVertex<31> cleared;
    std::memset(static_cast<void*>(&cleared), 0x5A, sizeof(cleared));
    ClearParticleVertex<31>(cleared);
    unsigned char bytes[sizeof(cleared)];
    std::memcpy(bytes, &cleared, sizeof(bytes));
    for (size_t i = 0; i < sizeof(bytes); ++i)
        EXPECT_EQ(bytes[i], i == 51 ? 0xFF : 0) << i;
}

TEST(ParticleVertexFillTest, DefaultSettingsPackHalfTheSpawnColourAndDrawNothing)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    RandomGenerator random(5, 0, 0, 0);
    const RandomGenerator before = random;
    auto entry = FillEntry<0>(state);
    entry.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    ParticleVertex<0> record = FillOne<0>(entry, random);
    EXPECT_TRUE(SameGenerator(random, before));
    EXPECT_EQ(record.mColor, 0x7F7F7F7Fu);
    EXPECT_EQ(record.mPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(record.mAgeRatio, 0.25f);
    EXPECT_EQ(record.mColorCorrection, 0.0f);
    entry.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f); // spawn colour (2, 2, 2, 2)
    EXPECT_EQ(FillOne<0>(entry, random).mColor, 0xFFFFFFFFu);
    // Channels clamp; NaN and negatives are 0; the fade scales alpha only.
    entry.mColor = Color(-1.0f, std::nanf(""), 0.2f, 1.0f);
    EXPECT_EQ(FillOne<0>(entry, random, nullptr, 0.0f, nullptr, 0.75f).mColor,
              (static_cast<uint32_t>(0.2f * 255.0f) << 16) | (static_cast<uint32_t>(0.5f * 255.0f) << 24));
    state->mColorCorrection = 0.75f;
    state->mGlobalTint = Color(0.5f, 1.0f, 1.0f, 0.0f);
    entry.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    record = FillOne<0>(entry, random);
    EXPECT_EQ(record.mColor, 0x00FFFF7Fu);
    EXPECT_EQ(record.mColorCorrection, 0.75f);
}

TEST(ParticleVertexFillTest, SpriteFramesFollowTheAnimationAndItsRate)
{
    ParticleSprite sprite;
    sprite.mAnimations.Push({Symbol(), 0, 1});
    sprite.mAnimations.Push({Symbol(), 8, 4});
    sprite.mAnimations.Push({Symbol(), 3, 0});
    struct Case
    {
        int32_t animation;
        float product; // animation time x rate (rate 1)
        bool withSprite;
        float frame;
        float next;
    };
    const Case cases[] = {
        {-1, 2.25f, true, 0.25f, 0.0f},
        {-5, 2.25f, true, 4.25f, 4.0f},
        {1, 7.5f, true, 11.5f, 8.0f},
        {1, 3.999f, true, 8.0f + (4.0f - 0.01f), 8.0f},
        {1, 2.0f, true, 10.0f, 11.0f},
        {1, -1.5f, true, 8.0f - 1.5f, 8.0f - 1.0f},
        // An index the sheet does not have, or no sheet: the fixed frame 0.
        {3, 2.25f, true, 0.25f, 0.0f},
        {1, 2.25f, false, 0.25f, 0.0f},
    };
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    for (const Case& c : cases)
    {
        RandomGenerator random;
        auto entry = FillEntry<0>(state);
        entry.mSpriteAnimation = c.animation;
        entry.mSpriteAnimationRate = 0.5f;
        ParticleVertex<0> record = FillOne<0>(entry, random, c.withSprite ? &sprite : nullptr, c.product * 2.0f);
        EXPECT_FLOAT_EQ(record.mFrame, c.frame) << c.animation << " " << c.product;
        EXPECT_FLOAT_EQ(record.mNextFrame, c.next) << c.animation << " " << c.product;
    }
    // A run of no frames, or a sheet of no cells (X x Y <= 0), shows frame 0, and nothing else
    // suffers.
    struct Sheet
    {
        int32_t animation;
        int32_t x;
        int32_t y;
    };
    const Sheet sheets[] = {{2, 1, 1}, {1, 0, 4}, {1, 4, -1}, {-5, 0, 0}};
    for (const Sheet& sheet : sheets)
    {
        ParticleSprite cells = sprite;
        cells.mTextureX = sheet.x;
        cells.mTextureY = sheet.y;
        RandomGenerator random;
        auto entry = FillEntry<0>(state);
        entry.mSpriteAnimation = sheet.animation;
        entry.mSpriteAnimationRate = 0.5f;
        ParticleVertex<0> record = FillOne<0>(entry, random, &cells, 1.0f);
        EXPECT_EQ(record.mFrame, 0.5f) << sheet.animation << " " << sheet.x << " " << sheet.y;
        EXPECT_EQ(record.mNextFrame, 0.0f) << sheet.animation << " " << sheet.x << " " << sheet.y;
        EXPECT_EQ(record.mColor, 0x7F7F7F7Fu);
    }
}

TEST(ParticleVertexFillTest, TurbulenceDrawsOncePerSettingIntensityFirst)
{
    struct Case
    {
        float intensity;
        float alpha;
        int draws;
    };
    const Case cases[] = {{0.25f, 0.0f, 1}, {0.0f, 0.5f, 1}, {1.0f, 1.0f, 2}, {-1.0f, std::nanf(""), 0}};
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->mColorIntensityTurbulence = c.intensity;
        state->mColorAlphaTurbulence = c.alpha;
        RandomGenerator random(1234, 0, 0, 0);
        RandomGenerator reference = random;
        auto entry = FillEntry<0>(state);
        entry.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        ParticleVertex<0> record = FillOne<0>(entry, random);

        float kI = 1.0f;
        float kA = 1.0f;
        if (c.intensity > 0.0f)
            kI = static_cast<float>(reference.Next()) * 2.3283064e-10f * c.intensity + (1.0f - c.intensity);
        if (c.alpha > 0.0f)
            kA = static_cast<float>(reference.Next()) * 2.3283064e-10f * c.alpha + (1.0f - c.alpha);
        EXPECT_TRUE(SameGenerator(random, reference)) << c.draws;
        EXPECT_GE(kI, 1.0f - (c.intensity > 0.0f ? c.intensity : 0.0f));
        const uint32_t red = static_cast<uint32_t>(kI * 255.0f);
        const uint32_t alpha = static_cast<uint32_t>(kA * 255.0f);
        EXPECT_EQ(record.mColor, red | (red << 8) | (red << 16) | (alpha << 24)) << c.intensity << " " << c.alpha;
    }
    // The same seed and particles give the same factors.
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mColorIntensityTurbulence = 1.0f;
    RandomGenerator first(99, 0, 0, 0);
    RandomGenerator second(99, 0, 0, 0);
    EXPECT_EQ(FillOne<0>(FillEntry<0>(state), first).mColor, FillOne<0>(FillEntry<0>(state), second).mColor);
}

// The matrix of an angle with half extents (2, 1).
void ExpectAxesOfAngle(const ParticleVertexCommon& record, float angle, const char* what)
{
    EXPECT_NEAR(record.mAxes[0], 2.0f * std::cos(angle), 1e-6f) << what;
    EXPECT_NEAR(record.mAxes[1], -1.0f * std::sin(angle), 1e-6f) << what;
    EXPECT_NEAR(record.mAxes[2], 2.0f * std::sin(angle), 1e-6f) << what;
    EXPECT_NEAR(record.mAxes[3], 1.0f * std::cos(angle), 1e-6f) << what;
}

TEST(ParticleVertexFillTest, EachMemberTurnsByItsOwnAngle)
{
    const float thirty = 30.0f * 0.017453292f;
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->SetGeometryRotationDegrees(30.0f);
    RandomGenerator random;
    auto plain = FillEntry<0>(state);
    plain.mRotation = 0.5f;
    ExpectAxesOfAngle(FillOne<0>(plain, random), thirty + 0.5f, "N 0: geometry rotation plus own");
    auto sampled = FillEntry<1>(state);
    sampled.mRotation = 0.5f;
    ExpectAxesOfAngle(FillOne<1>(sampled, random), 0.5f, "N 1: own alone");
    auto lit = FillEntry<16>(state);
    lit.mRotation = 0.5f;
    ExpectAxesOfAngle(FillOne<16>(lit, random), thirty + 0.5f, "N 16");
    auto litSampled = FillEntry<17>(state);
    litSampled.mRotation = 0.5f;
    ExpectAxesOfAngle(FillOne<17>(litSampled, random), 0.5f, "N 17: own alone");
    auto facing = FillEntry<2>(state);
    facing.mRotation = 0.5f;
    ExpectAxesOfAngle(FillOne<2>(facing, random), thirty, "N 2: PP off");
    auto oriented = FillEntry<4>(state);
    ExpectAxesOfAngle(FillOne<4>(oriented, random), thirty, "N 4");
    auto orientedSampled = FillEntry<5>(state);
    ExpectAxesOfAngle(FillOne<5>(orientedSampled, random), thirty, "N 5");

    state->SetGeometryRotationPP(true);
    ExpectAxesOfAngle(FillOne<0>(plain, random), 0.5f + thirty + 0.5f, "N 0, PP on");
    ExpectAxesOfAngle(FillOne<2>(facing, random), 0.5f + thirty, "N 2, PP on");
    ExpectAxesOfAngle(FillOne<4>(oriented, random), thirty, "N 4, PP on");

    // Default settings: only the plain and lit sprites turn, by their own angle.
    state->SetGeometryRotationDegrees(0.0f);
    state->SetGeometryRotationPP(false);
    ExpectAxesOfAngle(FillOne<17>(FillEntry<17>(state), random), 0.0f, "N 17 unrotated");
    ExpectAxesOfAngle(FillOne<2>(facing, random), 0.0f, "N 2 default");
    ExpectAxesOfAngle(FillOne<0>(plain, random), 0.5f, "N 0 default");
}

TEST(ParticleVertexFillTest, GroupsFollowTheSharedBytesInBitOrder)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->SetLightingContribution(0.25f);
    auto entry = FillEntry<31>(state);
    entry.mVelocity = Vector3(1.0f, 2.0f, 3.0f);
    entry.mScaleBySpeed = 4.0f;
    entry.mOrientation = Quaternion(5.0f, 6.0f, 7.0f, 8.0f);
    entry.mPropertyAnimation = 0;
    ParticleVertex<31> record;
    ClearParticleVertex<31>(record);
    RandomGenerator random;
    ParticleBucketImpl<31>::FillVertices(record, entry, nullptr, nullptr, kUnfadedDepth, 0.0f, 0.625f, random);
    float words[23];
    std::memcpy(words, &record, sizeof(words));
    const float expected[10] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 0.625f, 0.25f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(words[13 + i], expected[i]) << 13 + i;

    // Without sampling the writer copies the texture row bit for bit; a quad-path call stores a
    // strip coordinate of 0.
    auto row = FillEntry<24>(state);
    row.mPropertyAnimation = 0.375f;
    ParticleVertex<24> rowRecord;
    ClearParticleVertex<24>(rowRecord);
    ParticleBucketImpl<24>::FillVertices(rowRecord, row, nullptr, nullptr, kUnfadedDepth, 0.0f, 0.0f, random);
    float rowWords[15];
    std::memcpy(rowWords, &rowRecord, sizeof(rowWords));
    EXPECT_EQ(rowWords[9], 0.375f);
    EXPECT_EQ(rowWords[13], 0.0f);
    EXPECT_EQ(rowWords[14], 0.25f);
}

TEST(ParticleVertexFillTest, SamplingWritersApplyThePropertyCurves)
{
    ParticleProperties properties;
    ParticleProperties::Animation animation;
    // Two samples: offset (1, 2, 3), matrix [[2, 0], [0, 3]], colour factors (1, 0.5, 1, 0.5), then
    // the identity; the particle sits at a quarter of its life, position 0.5 of the samples.
    ParticlePropertySample first;
    const float firstValues[12] = {2, 4, 6, 0, 3, 0, 0, 5, 1, 0, 1, 0};
    std::memcpy(first.mValues, firstValues, sizeof(firstValues));
    ParticlePropertySample second;
    const float secondValues[12] = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(second.mValues, secondValues, sizeof(secondValues));
    animation.mSamples.mSamples = {first, second};
    properties.mAnimations.Push(animation);

    Ptr<ParticleEmitterState> state = MakeEmitterState();
    auto entry = FillEntry<1>(state);
    entry.mAge = 1.0f;
    entry.mLife = 4.0f;
    entry.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    entry.mPosition = Vector3(10.0f, 10.0f, 10.0f);
    RandomGenerator random;
    struct Case
    {
        int32_t animation;
        const ParticleProperties* properties;
        bool sampled;
    };
    const ParticleProperties empty;
    const Case cases[] = {{0, &properties, true},
                          {7, &properties, true},
                          {-3, &properties, true},
                          {0, &empty, false},
                          {0, nullptr, false}};
    for (const Case& c : cases)
    {
        entry.mPropertyAnimation = c.animation;
        ParticleVertex<1> record = FillOne<1>(entry, random, nullptr, 0.0f, c.properties);
        if (c.sampled)
        {
            EXPECT_EQ(record.mPosition, Vector3(11.0f, 12.0f, 13.0f)) << c.animation;
            // Rotation 0: diag(2, 1) times the sampled [[2, 0], [0, 3]].
            EXPECT_EQ(record.mAxes[0], 4.0f);
            EXPECT_EQ(record.mAxes[3], 3.0f);
            EXPECT_EQ(record.mColor, 0x7FFF7FFFu);
        }
        else
        {
            EXPECT_EQ(record.mPosition, Vector3(10.0f, 10.0f, 10.0f)) << c.animation;
            EXPECT_EQ(record.mAxes[0], 2.0f);
            EXPECT_EQ(record.mColor, 0xFFFFFFFFu);
        }
        // The sampling writers leave the age ratio and the animation word as the caller put them.
        EXPECT_EQ(record.mAgeRatio, 0.0f);
        EXPECT_EQ(record.mPropertyAnimation, 0u);
    }
}

TEST(ParticleVertexFillTest, TheFadeRampsByDistanceAndCameraAngle)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    struct Case
    {
        float depth;
        float expected;
    };
    // Defaults: near end 0.5, near start 1 (ramp 2 per unit), far start 299, far end 300.
    const Case distances[] = {{0.5f, 0.0f},   {0.75f, 0.5f},  {1.0f, 1.0f},   {150.0f, 1.0f},
                              {298.5f, 0.5f}, {299.0f, 0.0f}, {400.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : distances)
        EXPECT_FLOAT_EQ(ParticleEmitterState::ComputeFade(c.depth, *state), c.expected) << c.depth;
    state->mGlobalAlpha = 0.5f;
    EXPECT_FLOAT_EQ(ParticleEmitterState::ComputeFade(10.0f, *state), 0.5f);
    state->mGlobalAlpha = 1.0f;

    // Camera angle alpha 1, falloff 1: 1 - |cos| of the angle between the emitter's z axis (the
    // identity's) and the line from the camera.
    state->mCameraAngleAlpha = 1.0f;
    state->mCameraPosition = Vector3(0.0f, 0.0f, -5.0f);
    EXPECT_NEAR(ParticleEmitterState::ComputeFade(10.0f, *state), 0.0f, 1e-6f); // along the axis
    state->mCameraPosition = Vector3(-5.0f, 0.0f, 0.0f);
    EXPECT_NEAR(ParticleEmitterState::ComputeFade(10.0f, *state), 1.0f, 1e-6f); // from the side
    state->mCameraPosition = Vector3(-1.0f, 0.0f, -1.0f);
    EXPECT_NEAR(ParticleEmitterState::ComputeFade(10.0f, *state), 1.0f - std::sqrt(0.5f), 1e-6f);
    // -1 reverses it.
    state->mCameraAngleAlpha = -1.0f;
    state->mCameraPosition = Vector3(0.0f, 0.0f, -5.0f);
    EXPECT_NEAR(ParticleEmitterState::ComputeFade(10.0f, *state), 1.0f, 1e-6f);
}

} // namespace
