// libFuzzer target of a particle bucket's geometry job: a byte program picks a mask (any of the 32),
// the point flag, the geometry type and sort mode, a sprite sheet and property curves (possibly
// empty), strip sub-divisions, and up to 64 particles whose fields are raw float bits (NaN and
// infinities among them), sprite and property animation indices of any value, some without a state
// or of a hidden emitter. The job writes into vertex memory of exactly the reservation of its view
// (four vertices per particle, one with the point flag, two per strip point), which ends at a guard
// page: no write may pass it. The drawn count never exceeds the particles; a strip of n points is 2n
// vertices. A view that draws nothing writes nothing; one vertex short of the reservation, a view
// draws only when what it lists still fits. With
// PARTICLE_FILL_FUZZ_SEEDS=<folder> set, a few programs are written there first.

#include "FuzzSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticlesStartUp.h"
#include "render/ParticleSprite.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace
{

constexpr uint32_t kParticleFillMaxParticles = 64;

void RequireFill(bool condition)
{
    if (!condition)
        std::abort();
}

float FillFloat(FuzzProgram& program)
{
    const uint32_t bits = program.Word();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Vertex memory of a given size that ends at an inaccessible page.
class GuardedVertices
{
public:
    explicit GuardedVertices(size_t bytes)
    {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        mPages = (bytes + page - 1) / page * page + page;
        mpBase = ::mmap(nullptr, mPages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        RequireFuzzSetUp(mpBase != MAP_FAILED, "guarded vertex memory");
        char* guard = static_cast<char*>(mpBase) + mPages - page;
        RequireFuzzSetUp(::mprotect(guard, page, PROT_NONE) == 0, "guard page");
        mpStart = guard - bytes;
        std::memset(mpStart, 0x5A, bytes);
        mBytes = bytes;
    }
    ~GuardedVertices() { ::munmap(mpBase, mPages); }
    GuardedVertices(const GuardedVertices&) = delete;
    GuardedVertices& operator=(const GuardedVertices&) = delete;

    void* Start() const { return mpStart; }
    bool Untouched() const
    {
        for (size_t i = 0; i < mBytes; ++i)
            if (reinterpret_cast<const unsigned char*>(mpStart)[i] != 0x5A)
                return false;
        return true;
    }

private:
    void* mpBase = nullptr;
    size_t mPages = 0;
    char* mpStart = nullptr;
    size_t mBytes = 0;
};

template <int N>
void RunFill(FuzzProgram& program, uint8_t setup)
{
    const bool pointFlag = (setup & 1) != 0 && (N & eParticleFeature_Strip) == 0;
    ParticleBucketImpl<N> bucket(nullptr, pointFlag);
    Ptr<ParticleEmitterState> states[2] = {Ptr<ParticleEmitterState>(ParticleEmitterState::Create()),
                                           Ptr<ParticleEmitterState>(ParticleEmitterState::Create())};
    RequireFill(states[0] != nullptr && states[1] != nullptr);
    const uint8_t kinds = program.Byte();
    bucket.mKey.mGeometryType =
        (N & eParticleFeature_Strip) != 0 ? eParticleGeometry_Strip + (kinds & 1) : 1 + (kinds & 3);
    bucket.mKey.mSortMode = (kinds >> 2) % 6; // 0 and 5 lie outside the modes
    if ((kinds & 0x20) != 0)
        bucket.mKey.mpEmitterState = states[0];
    states[1]->mbVisible = (kinds & 0x40) == 0;
    for (Ptr<ParticleEmitterState>& state : states)
    {
        state->mColorIntensityTurbulence = FillFloat(program);
        state->mColorAlphaTurbulence = FillFloat(program);
        state->mGeometryTurbulence = FillFloat(program);
        state->mTargetRenderLerp = FillFloat(program);
        state->mTime = FillFloat(program);
        state->mStripUVTileByDistance = FillFloat(program);
        state->mTexcoordAnimU = FillFloat(program);
        state->mSpriteAnimationRate = FillFloat(program);
        state->mLifeUpdate = FillFloat(program);
        state->mGeometryRotation = FillFloat(program);
        state->mCameraAngleAlpha = FillFloat(program);
        state->miStripSubdivisions = static_cast<int32_t>(program.Byte() % 4) - 1;
        state->mbStripEndClamp = (program.Byte() & 1) != 0;
        state->mColorSeed = program.Word();
        state->mGeometrySeed = program.Word();
    }

    ParticleSprite sprite;
    const uint8_t animations = program.Byte() % 4;
    for (uint8_t i = 0; i < animations; ++i)
        sprite.mAnimations.Push(
            {Symbol(), static_cast<int32_t>(program.Word()), static_cast<int32_t>(program.Byte() % 9)});
    ParticleProperties properties;
    const uint8_t curves = program.Byte() % 3;
    for (uint8_t i = 0; i < curves; ++i)
    {
        ParticleProperties::Animation animation;
        animation.mSamples.mSamples.resize(program.Byte() % 4);
        for (ParticlePropertySample& sample : animation.mSamples.mSamples)
            for (float& value : sample.mValues)
                value = FillFloat(program);
        properties.mAnimations.Push(animation);
    }

    const uint32_t count = program.Byte() % (kParticleFillMaxParticles + 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* entry = bucket.mEntries.AddDefault();
        RequireFill(entry != nullptr);
        const uint8_t which = program.Byte();
        if (which % 3 != 2)
            entry->mpEmitterState = states[which % 3];
        entry->mPosition = Vector3(FillFloat(program), FillFloat(program), FillFloat(program));
        entry->mColor = Color(FillFloat(program), FillFloat(program), FillFloat(program), FillFloat(program));
        entry->mScale = Vector2(FillFloat(program), FillFloat(program));
        entry->mSize = FillFloat(program);
        entry->mLife = FillFloat(program);
        entry->mAge = FillFloat(program);
        entry->mSpriteAnimationRate = FillFloat(program);
        entry->mSpriteAnimation = static_cast<int32_t>(program.Word());
        if constexpr ((N & 1) != 0)
            entry->mPropertyAnimation = static_cast<int32_t>(program.Word());
        else
            entry->mPropertyAnimation = FillFloat(program);
    }

    const int64_t perParticle = bucket.mKey.IsStrip() ? 2 : (pointFlag ? 1 : 4);
    const size_t vertexBytes = pointFlag ? sizeof(ParticleVertex<N>) : sizeof(ParticleCornerVertex<N>);
    const int64_t reserved = perParticle * static_cast<int64_t>(count);
    for (int64_t shortBy : {int64_t{0}, int64_t{1}})
    {
        const int64_t capacity = reserved - shortBy;
        if (capacity < 0)
            continue;
        GuardedVertices vertices(static_cast<size_t>(capacity) * vertexBytes);
        ParticleGeometryJobParams params;
        params.mViewMatrix.m[3][2] = FillFloat(program);
        params.mpProperties = (setup & 2) != 0 ? &properties : nullptr;
        params.mpSprite = (setup & 4) != 0 ? &sprite : nullptr;
        params.mpBucket = &bucket;
        params.mpVertices = vertices.Start();
        params.mVertexCapacity = capacity;
        int32_t drawn = -1;
        params.mpDrawCount = &drawn;
        ParticleBucketImpl<N>::BuildParticleGeometry(&params);
        RequireFill(drawn >= 0 && static_cast<uint32_t>(drawn) <= count);
        RequireFill(perParticle * drawn <= capacity);
        if (drawn == 0)
            RequireFill(vertices.Untouched());
    }
    bucket.mEntries.Truncate(0);
    for (const Ptr<ParticleEmitterState>& state : states)
        RequireFill(state->GetRefCount() == 1 + (state == bucket.mKey.mpEmitterState ? 1 : 0));
}

using ParticleFillRunner = void (*)(FuzzProgram&, uint8_t);

template <int... N>
constexpr std::array<ParticleFillRunner, 32> ParticleFillRunners(std::integer_sequence<int, N...>)
{
    return {&RunFill<N>...};
}

constexpr std::array<ParticleFillRunner, 32> kParticleFillRunners =
    ParticleFillRunners(std::make_integer_sequence<int, 32>{});

void WriteSeeds(const char* folder)
{
    std::vector<std::vector<uint8_t>> seeds;
    // Masks 0 (sprites), 12 (strips), 31 (everything), each with a few ordinary particles.
    for (uint8_t mask : {0, 12, 31, 1})
    {
        std::vector<uint8_t> seed = {mask, 6, 0x28};
        seed.resize(seed.size() + 2 * (11 * 4 + 2 + 8), 0);
        seed.insert(seed.end(), {2, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 3});
        for (int i = 0; i < 3; ++i)
        {
            seed.push_back(0);
            const float values[] = {
                0.0f, 0.0f, -10.0f - static_cast<float>(i), 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 4.0f, 1.0f, 2.0f};
            for (float value : values)
            {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof(bits));
                for (int shift = 24; shift >= 0; shift -= 8)
                    seed.push_back(static_cast<uint8_t>(bits >> shift));
            }
            seed.insert(seed.end(), {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0});
        }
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
    if (const char* folder = std::getenv("PARTICLE_FILL_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const uint8_t mask = program.Byte();
    const uint8_t setup = program.Byte();
    kParticleFillRunners[mask % 32](program, setup);
    return 0;
}
