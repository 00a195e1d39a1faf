// What one spawned particle starts with: every record draws the same sixteen values from the
// manager's generator in the same order (docs/particles-emitter.md), whichever of them its settings
// use, so one setting never shifts the draws of another.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/Quaternion.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleManager.h"

namespace
{
constexpr float kEmitterDegreesToRadians = 0.017453292f;
constexpr float kEmitterTwoPi = 6.2831853f;

float SpawnUniform(RandomGenerator& random)
{
    return static_cast<float>(random.Next()) * 2.3283064e-10f;
}

float SpawnLerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

Color SpawnColorLerp(const Color& a, const Color& b, float t)
{
    return Color(SpawnLerp(a.r, b.r, t), SpawnLerp(a.g, b.g, t), SpawnLerp(a.b, b.b, t), SpawnLerp(a.a, b.a, t));
}

float SpawnClamp01(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

// A point of the spawn shape from three draws, in the emitter's space before the local offset.
Vector3 SpawnShapePoint(int32_t shape, const Vector3& volume, const Vector3& toTarget, float u0, float u1, float u2)
{
    switch (shape)
    {
    case 2: // sphere: uniform in the ball
    {
        const float cosTheta = 1.0f - 2.0f * u0;
        const float sinTheta = std::sqrt(std::fmax(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = kEmitterTwoPi * u1;
        const float radius = volume.x * std::cbrt(u2);
        return Vector3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta) * radius;
    }
    case 3: // cylinder about z: uniform in the disc, height +-volume.z
    {
        const float radius = volume.x * std::sqrt(u0);
        const float phi = kEmitterTwoPi * u1;
        return Vector3(radius * std::cos(phi), radius * std::sin(phi), volume.z * (2.0f * u2 - 1.0f));
    }
    case 4: // on the segment to the target
        return toTarget * u0;
    default: // box
        return Vector3(volume.x * (2.0f * u0 - 1.0f), volume.y * (2.0f * u1 - 1.0f), volume.z * (2.0f * u2 - 1.0f));
    }
}

// A direction within the cone of half angle `spread` (radians) about the unit axis.
Vector3 SpawnConeDirection(const Vector3& axis, float spread, float u0, float u1)
{
    const float cosTheta = 1.0f - u0 * (1.0f - std::cos(spread));
    const float sinTheta = std::sqrt(std::fmax(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = kEmitterTwoPi * u1;
    const Vector3 helper = std::fabs(axis.z) < 0.9f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(1.0f, 0.0f, 0.0f);
    Vector3 side = Cross(axis, helper);
    side.Normalize();
    const Vector3 up = Cross(axis, side);
    return axis * cosTheta + side * (sinTheta * std::cos(phi)) + up * (sinTheta * std::sin(phi));
}

// The indices a Linear emitter picks from: the named animations of the sprite that it has (all of
// them when none is named), else the single index 0.
void SpawnAnimationIndices(const ParticleEmitterSettings& settings, std::vector<int32_t>& out)
{
    out.clear();
    const ParticleSprite* sprite = settings.mhSprite.GetObject();
    if (sprite != nullptr)
    {
        if (settings.mSpriteAnimations.GetSize() == 0)
            for (int32_t i = 0; i < sprite->mAnimations.GetSize(); ++i)
                out.push_back(i);
        for (int32_t i = 0; i < settings.mSpriteAnimations.GetSize(); ++i)
        {
            const int32_t index = sprite->FindAnimation(settings.mSpriteAnimations[i]);
            if (index >= 0)
                out.push_back(index);
        }
    }
    if (out.empty())
        out.push_back(0);
}

// An index below count from a draw in [0, 1] (a draw that rounds up to 1 takes the last).
int32_t SpawnPick(float u, int32_t count)
{
    const double scaled = static_cast<double>(u) * static_cast<double>(count);
    return scaled < static_cast<double>(count - 1) ? static_cast<int32_t>(scaled) : count - 1;
}
} // namespace

void ParticleEmitter::FillSpawnRecords(ParticleSpawnRecord* pRecords, int32_t count, int32_t burstCount, float span)
{
    ParticleEmitterState& state = *mpState;
    RandomGenerator& random = mpManager->GetRandom();
    const ParticleEmitterSettings& s = mSettings;
    const int32_t level = mpBucket->mKey.miLODLevel;
    const ParticleLODKey& lod = state.mLOD[level >= 0 && level < ParticleEmitterState::kLODLevels ? level : 0];
    const bool localSpace = mpBucket->mKey.mpLocalSpaceState.Get() == &state;
    const bool twist = mpBucket->mKey.mbTwist;
    const bool strip = mpBucket->mKey.IsStrip();

    Vector3 axis = s.mDirection;
    if (axis.Normalize() == 0.0f)
        axis = Vector3(0.0f, 0.0f, 1.0f);
    const float spread = s.mSpreadAngle * kEmitterDegreesToRadians;
    // The segment to the target in the emitter's space, before the local rotation and offset.
    Vector3 toTarget;
    if (state.mbHasTargetPosition)
    {
        Quaternion inverse = mWorldRotation * s.mLocalRotation;
        inverse = Quaternion(-inverse.x, -inverse.y, -inverse.z, inverse.w);
        toTarget = RotateVector(
            state.mTargetPosition - (mWorldPosition + RotateVector(s.mLocalPosition, mWorldRotation)), inverse);
    }
    std::vector<int32_t> animations;
    SpawnAnimationIndices(s, animations);
    const ParticleSprite* sprite = s.mhSprite.GetObject();
    const ParticleProperties* properties = s.mhProperties.GetObject();
    const int32_t propertyRows = properties != nullptr ? properties->mAnimations.GetSize() : 0;
    Quaternion secondRotation;
    QuaternionFromEuler(secondRotation, 1.5707964f, 0.0f, 0.0f);
    const int32_t rateCount = count - burstCount;

    for (int32_t i = 0; i < count; ++i)
    {
        ParticleSpawnRecord& record = pRecords[i];
        record.mpEmitterState = &state;

        const float colorDraw = SpawnUniform(random);
        switch (s.mColorType)
        {
        case 2: record.mColor = SpawnColorLerp(s.mColor1, s.mColor2, colorDraw); break;
        case 3: record.mColor = colorDraw < 0.5f ? s.mColor1 : s.mColor2; break;
        case 4:
            record.mColor = SpawnColorLerp(s.mColor1, s.mColor2,
                                           SpawnClamp01(s.mLifeMax > 0.0f ? mTimeSinceStart / s.mLifeMax : 1.0f));
            break;
        case 5:
            record.mColor = SpawnColorLerp(s.mColor1, s.mColor2,
                                           count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f);
            break;
        default: record.mColor = s.mColor1; break;
        }

        const float p0 = SpawnUniform(random);
        const float p1 = SpawnUniform(random);
        const float p2 = SpawnUniform(random);
        const Vector3 local =
            RotateVector(SpawnShapePoint(s.mSpawnShape, s.mSpawnVolume, toTarget, p0, p1, p2), s.mLocalRotation) +
            s.mLocalPosition;

        const float d0 = SpawnUniform(random);
        const float d1 = SpawnUniform(random);
        const float speed = SpawnLerp(s.mSpeedMin, s.mSpeedMax, SpawnUniform(random));
        const Vector3 velocity = RotateVector(SpawnConeDirection(axis, spread, d0, d1), s.mLocalRotation) * speed;
        if (localSpace)
        {
            record.mPosition = local;
            record.mVelocity = velocity;
        }
        else
        {
            record.mPosition = RotateVector(local, mWorldRotation) + mWorldPosition;
            record.mVelocity = RotateVector(velocity, mWorldRotation);
        }

        record.mLife = SpawnLerp(s.mLifeMin, s.mLifeMax, SpawnUniform(random)) * lod.mLifeScale;
        float size = SpawnLerp(s.mSizeMin, s.mSizeMax, SpawnUniform(random));
        if (twist)
            size *= 0.5f;
        record.mScaleX = size;
        record.mScaleY = size;
        record.mBounce = SpawnLerp(s.mBounceMin, s.mBounceMax, SpawnUniform(random));
        record.mTwist = 2.0f * SpawnLerp(s.mTwistMin, s.mTwistMax, SpawnUniform(random));
        record.mTwistSpeed = SpawnLerp(s.mTwistSpeedMin, s.mTwistSpeedMax, SpawnUniform(random));

        const float animationDraw = SpawnUniform(random);
        if (s.mSpriteAnimationType == 2 && !strip && sprite != nullptr && sprite->mTextureX > 0 &&
            sprite->mTextureY > 0)
        {
            const int64_t cells = static_cast<int64_t>(sprite->mTextureX) * sprite->mTextureY;
            record.mSpriteAnimation =
                ~SpawnPick(animationDraw, static_cast<int32_t>(std::min<int64_t>(cells, INT32_MAX)));
        }
        else
            record.mSpriteAnimation =
                animations[static_cast<size_t>(SpawnPick(animationDraw, static_cast<int32_t>(animations.size())))];
        const float propertyDraw = SpawnUniform(random);
        record.mPropertyAnimation = propertyRows > 0 ? SpawnPick(propertyDraw, propertyRows) : 0;

        int32_t frames = 1;
        if (sprite != nullptr && record.mSpriteAnimation >= 0 &&
            record.mSpriteAnimation < sprite->mAnimations.GetSize())
            frames = sprite->mAnimations[record.mSpriteAnimation].mFrameCount;
        record.mSpriteAnimationRate = s.mSpriteAnimationRate != 0.0f ? s.mSpriteAnimationRate
                                      : record.mLife > 0.0f          ? static_cast<float>(frames) / record.mLife
                                                                     : 0.0f;

        const float angle = SpawnLerp(s.mRotationMin, s.mRotationMax, SpawnUniform(random)) * kEmitterDegreesToRadians;
        const float turn =
            SpawnLerp(s.mRotationSpeedMin, s.mRotationSpeedMax, SpawnUniform(random)) * kEmitterDegreesToRadians;
        const float angularSpeed = record.mLife > 0.0f ? turn / record.mLife : 0.0f;
        record.mRotation = angle;
        record.mRotationSpeed = angularSpeed;
        QuaternionFromEuler(record.mOrientation, 0.0f, 0.0f, angle);
        record.mAngularVelocity = Vector3(0.0f, 0.0f, angularSpeed);
        record.mBaseOrientation = secondRotation;
        record.mScaleBySpeed = state.mPPScaleBySpeed;

        if (i < burstCount)
            record.mInitialAge = span;
        else
            record.mInitialAge = span * static_cast<float>(count - 1 - i) / static_cast<float>(rateCount);
    }
}
