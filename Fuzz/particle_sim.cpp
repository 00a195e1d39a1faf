// libFuzzer target of the particle simulation step: a byte program builds a bucket of one of six
// masks (planar, planar facing, oriented, oriented facing; sampled or not), two emitter states with
// raw float bits in every field the step reads (NaN, infinities and denormals among them), an
// affector group whose arrays get raw records (kill planes with counter indices of any value), an
// optional emitter space and own state with a target lerp, and up to 300 particles of raw float
// bits, some without a state. Then it steps the bucket a few times with raw time steps, as the
// simulation job does (only positive ones). After every step: the count never grew, every entry
// holds a state, each state's live count fell by exactly the particles of it that went, every
// state's reference count is its holders', and, when no constraint moved the particles, the bounds
// are the inclusion of the seed and of every particle's padded position. With
// PARTICLE_SIM_FUZZ_SEEDS=<folder> set, a few programs are written there first.

#include "FuzzSupport.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticlesStartUp.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr int kStates = 2;
int gEmitterStandIn = 0;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

float RawFloat(FuzzProgram& program)
{
    return std::bit_cast<float>(program.Word());
}

Vector3 RawVector(FuzzProgram& program)
{
    const float x = RawFloat(program);
    const float y = RawFloat(program);
    return Vector3(x, y, RawFloat(program));
}

// Small, readable values for most of the program, raw bits when the selector byte asks.
float Value(FuzzProgram& program)
{
    const uint8_t selector = program.Byte();
    if (selector < 0xC0)
        return (static_cast<float>(selector) - 96.0f) * 0.125f;
    return RawFloat(program);
}

Vector3 ValueVector(FuzzProgram& program)
{
    const float x = Value(program);
    const float y = Value(program);
    return Vector3(x, y, Value(program));
}

void FillState(FuzzProgram& program, ParticleEmitterState& state)
{
    state.mbKillAll = (program.Byte() & 7) == 0;
    state.mTimeScale = Value(program);
    state.SetLifeUpdate(Value(program));
    state.mGlobalForce = Value(program);
    state.mGlobalAttraction = Value(program);
    state.mGlobalAcceleration = ValueVector(program);
    state.mGlobalSpeedWeight = Value(program);
    state.SetGlobalDrag(Value(program));
    state.SetGlobalDragBySpeed(Value(program));
    state.mGlobalBounce = Value(program);
    state.mTeleportOffset = ValueVector(program);
    state.mPPScaleBySpeed = Value(program);
    state.mRenderRadiusBias = Value(program);
    state.mTargetRenderLerp = Value(program);
    state.mbHasTargetPosition = (program.Byte() & 1) != 0;
    state.mTargetPosition = ValueVector(program);
    state.mWorldPosition = ValueVector(program);
    state.mLocalPosition = ValueVector(program);
    state.mpEmitter = (program.Byte() & 1) != 0 ? reinterpret_cast<ParticleEmitter*>(&gEmitterStandIn) : nullptr;
    state.mConstraintType = static_cast<EnumEmitterConstraintType>(program.Byte() % 6);
    state.mConstraintLength = Value(program);
    state.mEmitterVelocity = ValueVector(program);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            state.mWorldMatrix.m[row][column] =
                (program.Byte() & 3) == 0 ? Value(program) : (row == column ? 1.0f : 0.0f);
}

ParticleAffectorPlacement Placement(FuzzProgram& program)
{
    ParticleAffectorPlacement placement;
    placement.mPosition = ValueVector(program);
    placement.mForward = ValueVector(program);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            placement.mMatrix.m[row][column] =
                (program.Byte() & 1) != 0 ? Value(program) : (row == column ? 1.0f : 0.0f);
    placement.mMatrix.m[3][0] = placement.mPosition.x;
    placement.mMatrix.m[3][1] = placement.mPosition.y;
    placement.mMatrix.m[3][2] = placement.mPosition.z;
    return placement;
}

void FillGroup(FuzzProgram& program, ParticleAffectorGroup& group)
{
    const int affectors = program.Byte() % 12;
    for (int i = 0; i < affectors; ++i)
    {
        const uint8_t kind = program.Byte() % 9;
        const ParticleAffectorPlacement at = Placement(program);
        switch (kind)
        {
        case 0: group.AddForce(at, Value(program)); break;
        case 1: group.AddAttractor(at, Value(program), Value(program), Value(program)); break;
        case 2: group.AddKillPlane(at); break;
        case 3: group.AddKillBox(at, ValueVector(program), (program.Byte() & 1) != 0); break;
        case 4: group.AddCollisionPlane(at, Value(program), Value(program)); break;
        case 5: group.AddCollisionBox(at, ValueVector(program), Value(program), Value(program)); break;
        case 6: group.AddCollisionSphere(at, ValueVector(program), Value(program), Value(program)); break;
        case 7: group.AddCollisionCylinder(at, ValueVector(program), Value(program), Value(program)); break;
        default:
        {
            // A kill plane naming any counter.
            ParticleKillPlaneParams plane;
            plane.mNormal = RawVector(program);
            plane.mDistance = RawFloat(program);
            plane.miKillCounter = program.Word();
            group.mKillPlanes.Push(plane);
            break;
        }
        }
    }
}

bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || a == b;
}

template <int N>
void RunMask(FuzzProgram& program)
{
    using Entry = ParticleEntryOf<N>;
    Ptr<ParticleEmitterState> states[kStates];
    for (Ptr<ParticleEmitterState>& state : states)
    {
        state = ParticleEmitterState::Create();
        Require(state);
        FillState(program, *state);
    }
    ParticleAffectorGroup group;
    const uint8_t flags = program.Byte();
    {
        ParticleBucketImpl<N> bucket(nullptr, false);
        if (flags & 1)
        {
            FillGroup(program, group);
            bucket.mpAffectorGroup = &group;
        }
        if (flags & 2)
            bucket.mKey.mpLocalSpaceState = states[0];
        if (flags & 4)
            bucket.mKey.mpEmitterState = states[1];

        const int count = static_cast<int>(program.Byte()) + ((flags & 8) ? 45 : 0);
        for (int i = 0; i < count; ++i)
        {
            Entry* entry = bucket.mEntries.AddDefault();
            Require(entry != nullptr);
            const uint8_t which = program.Byte();
            if (which % 16 != 15)
            {
                ParticleEmitterState* state = states[which % kStates].Get();
                entry->mpEmitterState = state;
                ++state->miLiveCount;
            }
            entry->mPosition = ValueVector(program);
            entry->mVelocity = ValueVector(program);
            entry->mSize = Value(program);
            entry->mBounce = Value(program);
            entry->mLife = Value(program);
            entry->mAge = Value(program);
            entry->mTwist = Value(program);
            entry->mTwistSpeed = Value(program);
            if constexpr ((N & 4) != 0)
            {
                entry->mOrientation = Quaternion(Value(program), Value(program), Value(program), Value(program));
                entry->mAngularVelocity = ValueVector(program);
            }
            else
            {
                entry->mRotation = Value(program);
                entry->mRotationSpeed = Value(program);
            }
        }

        const int steps = 1 + program.Byte() % 4;
        for (int s = 0; s < steps; ++s)
        {
            const float dt = Value(program);
            int32_t before[kStates] = {};
            int32_t liveBefore[kStates] = {};
            for (int k = 0; k < kStates; ++k)
                liveBefore[k] = states[k]->miLiveCount;
            for (int32_t i = 0; i < bucket.mEntries.mSize; ++i)
                for (int k = 0; k < kStates; ++k)
                    before[k] += bucket.mEntries[i].mpEmitterState.Get() == states[k].Get() ? 1 : 0;
            const int32_t sizeBefore = bucket.mEntries.mSize;
            if (!(dt > 0.0f))
                continue;
            bucket.SimulateParticles(dt);

            Require(bucket.mEntries.mSize <= sizeBefore);
            int32_t after[kStates] = {};
            for (int32_t i = 0; i < bucket.mEntries.mSize; ++i)
            {
                ParticleEmitterState* held = bucket.mEntries[i].mpEmitterState.Get();
                Require(held != nullptr);
                for (int k = 0; k < kStates; ++k)
                    after[k] += held == states[k].Get() ? 1 : 0;
            }
            for (int k = 0; k < kStates; ++k)
            {
                Require(after[k] <= before[k]);
                Require(states[k]->miLiveCount == liveBefore[k] - (before[k] - after[k]));
                const int keyHolds = (bucket.mKey.mpLocalSpaceState.Get() == states[k].Get() ? 1 : 0) +
                                     (bucket.mKey.mpEmitterState.Get() == states[k].Get() ? 1 : 0);
                Require(states[k]->GetRefCount() == 1 + after[k] + keyHolds);
            }

            // The bounds, when no constraint moved the particles after they grew them.
            const bool constrained = bucket.mEntries.mSize >= 2 &&
                                     bucket.mEntries[0].mpEmitterState->mConstraintType != eEmitterConstraintType_None;
            if (constrained)
                continue;
            float mn[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
            float mx[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
            auto include = [&](int axis, float lo, float hi) {
                mn[axis] = mn[axis] - lo >= 0.0f ? lo : mn[axis];
                mx[axis] = mx[axis] - hi >= 0.0f ? mx[axis] : hi;
            };
            if (const ParticleEmitterState* own = bucket.mKey.mpEmitterState.Get())
            {
                Vector3 pe;
                if (own->mpEmitter != nullptr)
                    pe = (flags & 2) ? own->mLocalPosition : own->mWorldPosition;
                const Vector3 pt = own->mbHasTargetPosition ? own->mTargetPosition : pe;
                const float lerp = own->mTargetRenderLerp;
                if (lerp > 0.0f)
                {
                    const float p[3] = {(pt.x - pe.x) * lerp + pe.x, (pt.y - pe.y) * lerp + pe.y,
                                        (pt.z - pe.z) * lerp + pe.z};
                    for (int axis = 0; axis < 3; ++axis)
                        include(axis, p[axis], p[axis]);
                }
            }
            for (int32_t i = 0; i < bucket.mEntries.mSize; ++i)
            {
                const Entry& e = bucket.mEntries[i];
                const ParticleEmitterState& st = *e.mpEmitterState;
                const float margin = (std::fabs(st.mPPScaleBySpeed) + 1.0f) * e.mSize + st.mRenderRadiusBias;
                include(0, e.mPosition.x - margin, e.mPosition.x + margin);
                include(1, e.mPosition.y - margin, e.mPosition.y + margin);
                include(2, e.mPosition.z - margin, e.mPosition.z + margin);
            }
            Require(SameFloat(bucket.mBounds.mMin.x, mn[0]) && SameFloat(bucket.mBounds.mMin.y, mn[1]) &&
                    SameFloat(bucket.mBounds.mMin.z, mn[2]));
            Require(SameFloat(bucket.mBounds.mMax.x, mx[0]) && SameFloat(bucket.mBounds.mMax.y, mx[1]) &&
                    SameFloat(bucket.mBounds.mMax.z, mx[2]));
        }
    }
    // The bucket is gone: only the program's references remain.
    for (const Ptr<ParticleEmitterState>& state : states)
        Require(state->GetRefCount() == 1);
}

void WriteSeeds(const char* folder)
{
    std::vector<std::vector<uint8_t>> seeds;
    // Mask, two states of small values, flags with a group of three affectors, eight particles,
    // two steps of 0.125.
    for (uint8_t mask = 0; mask < 3; ++mask)
    {
        std::vector<uint8_t> seed = {mask};
        for (int k = 0; k < kStates; ++k)
        {
            seed.push_back(1);           // not kill-all
            for (int f = 0; f < 30; ++f) // small values
                seed.push_back(static_cast<uint8_t>(97 + f % 9));
            seed.push_back(2); // constraint None
            for (int f = 0; f < 20; ++f)
                seed.push_back(1);
        }
        seed.push_back(static_cast<uint8_t>(1 | 4 | (mask == 1 ? 2 : 0)));
        seed.push_back(3);
        for (uint8_t kind : {uint8_t{4}, uint8_t{6}, uint8_t{1}})
        {
            seed.push_back(kind);
            for (int f = 0; f < 20; ++f)
                seed.push_back(static_cast<uint8_t>(90 + f % 13));
        }
        seed.push_back(8);
        for (int i = 0; i < 8; ++i)
        {
            seed.push_back(static_cast<uint8_t>(i));
            for (int f = 0; f < 16; ++f)
                seed.push_back(static_cast<uint8_t>(80 + (i * 7 + f * 3) % 40));
        }
        seed.push_back(1);
        seed.push_back(97);
        seed.push_back(97);
        seeds.push_back(seed);
    }
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    if (const char* folder = std::getenv("PARTICLE_SIM_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    switch (program.Byte() % 6)
    {
    case 0: RunMask<0>(program); break;
    case 1: RunMask<3>(program); break;
    case 2: RunMask<4>(program); break;
    case 3: RunMask<7>(program); break;
    case 4: RunMask<26>(program); break;
    default: RunMask<31>(program); break;
    }
    return 0;
}
