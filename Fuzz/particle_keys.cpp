// libFuzzer target of the particle manager's buckets: a byte program builds bucket keys from small
// value sets (so that equal keys are common; NaN pivots and alpha references among them), states
// from a pool of three or none, and asks the manager for their buckets; it also removes buckets,
// lets buckets go idle and updates the manager, and changes the device the factory reads. After every
// step: a unique key got a bucket nobody had; any other key got the first bucket of the list whose
// key equals it, or a new one at the end when there was none; every bucket's class is the mask its
// key and the device at its making give; and every state's count is one for the target plus one per
// key slot of a live bucket that holds it. With PARTICLE_KEYS_FUZZ_SEEDS=<folder> set, a few
// programs are written there first.

#include "FuzzSupport.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleBucketFactory.h"
#include "particles/ParticleManager.h"
#include "particles/ParticlesStartUp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kParticleKeysStates = 3;
constexpr size_t kParticleKeysMaxSteps = 512;

ParticleDeviceTraits gParticleKeysDevice{1u << 13, true, 0};

ParticleDeviceTraits ReadParticleKeysDevice()
{
    return gParticleKeysDevice;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

ParticleBucketKey ReadKey(FuzzProgram& program, const Ptr<ParticleEmitterState> (&states)[kParticleKeysStates])
{
    static const float kPivots[] = {0.0f, 0.0005f, 0.001f, 1.0f, NAN};
    static const float kAlphaRefs[] = {0.0f, 0.5f, NAN, -0.0f};
    static const Symbol kGroups[] = {Symbol(), Symbol("sparks"), Symbol("smoke")};
    ParticleBucketKey key;
    const uint8_t a = program.Byte();
    const uint8_t b = program.Byte();
    const uint8_t c = program.Byte();
    const uint8_t d = program.Byte();
    const uint8_t flags = program.Byte();
    const uint8_t more = program.Byte();
    const auto stateOf = [&](int index) {
        return index < kParticleKeysStates ? states[index] : Ptr<ParticleEmitterState>();
    };
    key.mpLocalSpaceState = stateOf(a & 3);
    key.mpEmitterState = stateOf((a >> 2) & 3);
    key.miLODLevel = (a >> 4) % 3;
    key.mSortMode = 1 + ((a >> 6) & 3);
    key.mGeometryType = 1 + b % 5;
    key.mPivotX = kPivots[(b / 5) % 5];
    key.mPivotY = kPivots[(b / 25) % 5];
    key.miRenderLayer = c & 3;
    key.mAlphaRef = kAlphaRefs[(c >> 2) & 3];
    key.mAlphaMode = ((c >> 4) & 1) ? -1 : 1;
    key.miEnvLightGroup = ((c >> 5) & 1) ? -2 : 0;
    key.miMaskTest = (c >> 6) & 3;
    key.mLightingGroup = kGroups[d % 3];
    key.mParticleGroup = kGroups[(d / 3) % 3];
    key.mForceLinearDepthAlphaScaleBias[0] = static_cast<float>((d / 9) & 3);
    key.mForceLinearDepthAlphaScaleBias[1] = static_cast<float>((d / 36) & 3);
    key.mbUnique = (flags & 1) != 0;
    key.mbPPFaceDirection = (flags & 2) != 0;
    key.mbFog = (flags & 4) != 0;
    key.mbSpriteAnimationSmooth = (flags & 8) != 0;
    key.mbLowResolution = (flags & 16) != 0;
    key.mbSoftDepthTest = (flags & 32) != 0;
    key.mbForceLinearDepthWrite = (flags & 64) != 0;
    key.mbRenderDepthTest = (flags & 128) != 0;
    key.mbTwist = (more & 1) != 0;
    key.mbLightingEnable = (more & 2) != 0;
    return key;
}

std::vector<ParticleBucket*> ListOf(const ParticleManager& manager)
{
    std::vector<ParticleBucket*> buckets;
    for (ParticleBucket* bucket = manager.GetFirstBucket(); bucket; bucket = ParticleManager::NextBucket(bucket))
        buckets.push_back(bucket);
    Require(static_cast<int32_t>(buckets.size()) == manager.GetBucketCount());
    return buckets;
}

void CheckCounts(const ParticleManager& manager, const Ptr<ParticleEmitterState> (&states)[kParticleKeysStates])
{
    for (const Ptr<ParticleEmitterState>& state : states)
    {
        int32_t expected = 1;
        for (ParticleBucket* bucket : ListOf(manager))
            expected += (bucket->mKey.mpLocalSpaceState.Get() == state.Get()) +
                        (bucket->mKey.mpEmitterState.Get() == state.Get());
        Require(state->GetRefCount() == expected);
    }
}

void RunProgram(FuzzProgram& program)
{
    Ptr<ParticleEmitterState> states[kParticleKeysStates];
    for (Ptr<ParticleEmitterState>& state : states)
    {
        state = ParticleEmitterState::Create();
        Require(state != nullptr);
    }
    gParticleKeysDevice = {1u << 13, true, 0};
    {
        ParticleManager manager(nullptr);
        for (size_t step = 0; step < kParticleKeysMaxSteps && program.More(); ++step)
        {
            const uint8_t op = program.Byte() % 4;
            if (op == 0)
            {
                const ParticleBucketKey key = ReadKey(program, states);
                const std::vector<ParticleBucket*> before = ListOf(manager);
                ParticleBucket* expected = nullptr;
                if (!key.mbUnique)
                    for (ParticleBucket* bucket : before)
                        if (bucket->mKey == key)
                        {
                            expected = bucket;
                            break;
                        }
                ParticleBucket* bucket = manager.GetBucket(key);
                Require(bucket != nullptr);
                if (expected != nullptr)
                {
                    Require(bucket == expected);
                    Require(ListOf(manager) == before);
                }
                else
                {
                    // A new bucket: never one handed out before, now last in the list.
                    Require(std::find(before.begin(), before.end(), bucket) == before.end());
                    Require(manager.GetLastBucket() == bucket);
                    Require(ListOf(manager).size() == before.size() + 1);
                    Require(bucket->GetFeatureMask() == ComputeParticleFeatureMask(key, gParticleKeysDevice));
                    Require(bucket->mbPointFlag == ComputeParticlePointFlag(key, gParticleKeysDevice));
                    Require(bucket->mKey.mpEmitterState.Get() == key.mpEmitterState.Get());
                    Require(bucket->mKey.mbUnique == key.mbUnique);
                }
            }
            else if (op == 1)
            {
                const std::vector<ParticleBucket*> buckets = ListOf(manager);
                const uint8_t pick = program.Byte();
                if (buckets.empty())
                    continue;
                ParticleBucket* doomed = buckets[pick % buckets.size()];
                Require(manager.RemoveBucket(doomed));
                Require(!manager.RemoveBucket(doomed)); // unlinked: nothing to remove
                Require(ListOf(manager).size() == buckets.size() - 1);
                delete doomed;
            }
            else if (op == 2)
            {
                const std::vector<ParticleBucket*> buckets = ListOf(manager);
                const uint8_t pick = program.Byte();
                const uint8_t idle = program.Byte();
                if (!buckets.empty())
                {
                    ParticleBucket* bucket = buckets[pick % buckets.size()];
                    bucket->mIdleTime = static_cast<float>(idle) / 25.0f;
                    bucket->mEmitterCount = idle & 1;
                }
                manager.Update(0.0f);
                for (ParticleBucket* bucket : ListOf(manager))
                    Require(!bucket->IsFinished());
            }
            else
            {
                const uint8_t device = program.Byte();
                gParticleKeysDevice = {(device & 1 ? 1u << 12 : 0u) | (device & 2 ? 1u << 13 : 0u), (device & 4) != 0,
                                       (device >> 3) & 3};
            }
            CheckCounts(manager, states);
        }
    }
    for (const Ptr<ParticleEmitterState>& state : states)
        Require(state->GetRefCount() == 1);
}

void WriteSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},                        // one key twice
        {0, 0x05, 3, 1, 4, 1, 2, 0, 0x05, 3, 1, 4, 1, 2, 1, 0, 2, 0, 200}, // unique twice, remove, idle
        {3, 7, 0, 0x10, 4, 2, 0, 0, 3, 0, 0x10, 4, 2, 0, 0, 3, 0, 2, 1, 130},
        {0, 0, 20, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0}, // NaN pivot: never equal to itself
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    SetParticleDeviceTraitsSource(&ReadParticleKeysDevice);
    if (const char* folder = std::getenv("PARTICLE_KEYS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    RunProgram(program);
    return 0;
}
