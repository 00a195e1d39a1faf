// libFuzzer target of a particle bucket's geometry job over every path it can take: a byte program
// picks a mask (any of the 32), the point flag, the geometry type (Quad with and without the twist
// flag among them), the sort mode, strip sub-divisions of any value and the LOD division scale as
// raw float bits (so segment counts from below 1 to past the clamp), a sprite sheet (cells and runs
// possibly empty or negative), property curves, and up to 64 particles whose fields are raw float
// bits (twist and rotation too). The job writes into vertex memory of exactly the reservation of
// its view, which ends at a guard page: four vertices per particle, one with the point flag, and for
// a strip 2((n - 1)(s + 1) + 1) with s segments (2n for the plain strip). A strip that draws writes
// exactly that for its drawn count; the drawn count never exceeds the particles; a view that draws
// nothing writes nothing. With PARTICLE_GEOMETRY_FUZZ_SEEDS=<folder> set, a few programs are written
// there first.

#include "FuzzSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticleStripSegments.h"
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

constexpr uint32_t kGeometryMaxParticles = 64;

void RequireGeometry(bool condition)
{
    if (!condition)
        std::abort();
}

float GeometryFloat(FuzzProgram& program)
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

// The segment count the job takes for the bucket: only a strip with its emitter's state has one.
template <int N>
uint32_t SegmentsOf(const ParticleBucketImpl<N>& bucket)
{
    const ParticleEmitterState* pState = bucket.mKey.mpEmitterState;
    if (!bucket.mKey.IsStrip() || pState == nullptr)
        return 0;
    return ComputeParticleStripSegments(pState->miStripSubdivisions,
                                        pState->GetLODDivisionScale(bucket.mKey.miLODLevel));
}

template <int N>
void RunGeometry(FuzzProgram& program, uint8_t setup)
{
    const bool pointFlag = (setup & 1) != 0 && (N & eParticleFeature_Strip) == 0;
    ParticleBucketImpl<N> bucket(nullptr, pointFlag);
    Ptr<ParticleEmitterState> states[2] = {Ptr<ParticleEmitterState>(ParticleEmitterState::Create()),
                                           Ptr<ParticleEmitterState>(ParticleEmitterState::Create())};
    RequireGeometry(states[0] != nullptr && states[1] != nullptr);
    const uint8_t kinds = program.Byte();
    bucket.mKey.mGeometryType =
        (N & eParticleFeature_Strip) != 0 ? eParticleGeometry_Strip + (kinds & 1) : 1 + (kinds & 3);
    bucket.mKey.mSortMode = (kinds >> 2) % 6; // 0 and 5 lie outside the modes
    bucket.mKey.mbTwist = (kinds & 0x80) != 0;
    bucket.mKey.miLODLevel = (setup >> 3) % 4; // 3 lies outside the levels
    if ((kinds & 0x20) != 0)
        bucket.mKey.mpEmitterState = states[0];
    states[1]->mbVisible = (kinds & 0x40) == 0;
    for (Ptr<ParticleEmitterState>& state : states)
    {
        state->mColorIntensityTurbulence = GeometryFloat(program);
        state->mGeometryTurbulence = GeometryFloat(program);
        state->mTargetRenderLerp = GeometryFloat(program);
        state->mTime = GeometryFloat(program);
        state->mStripUVTileByDistance = GeometryFloat(program);
        state->mTexcoordAnimU = GeometryFloat(program);
        state->mSpriteAnimationRate = GeometryFloat(program);
        state->mLifeUpdate = GeometryFloat(program);
        const uint8_t subdivisions = program.Byte();
        state->miStripSubdivisions = (subdivisions & 0x80) != 0 ? static_cast<int32_t>(program.Word())
                                                                : static_cast<int32_t>(subdivisions % 72) - 3;
        for (ParticleLODKey& lod : state->mLOD)
            lod.mDivisionScale = (subdivisions & 0x40) != 0 ? GeometryFloat(program) : 1.0f;
        state->mbStripEndClamp = (program.Byte() & 1) != 0;
        state->mColorSeed = program.Word();
        state->mGeometrySeed = program.Word();
    }

    ParticleSprite sprite;
    sprite.mTextureX = static_cast<int8_t>(program.Byte());
    sprite.mTextureY = static_cast<int8_t>(program.Byte());
    const uint8_t animations = program.Byte() % 4;
    for (uint8_t i = 0; i < animations; ++i)
        sprite.mAnimations.Push({Symbol(), static_cast<int32_t>(program.Word()),
                                 static_cast<int32_t>(static_cast<int8_t>(program.Byte()))});
    ParticleProperties properties;
    const uint8_t curves = program.Byte() % 3;
    for (uint8_t i = 0; i < curves; ++i)
    {
        ParticleProperties::Animation animation;
        animation.mSamples.mSamples.resize(program.Byte() % 4);
        for (ParticlePropertySample& sample : animation.mSamples.mSamples)
            for (float& value : sample.mValues)
                value = GeometryFloat(program);
        properties.mAnimations.Push(animation);
    }

    const uint32_t count = program.Byte() % (kGeometryMaxParticles + 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* entry = bucket.mEntries.AddDefault();
        RequireGeometry(entry != nullptr);
        const uint8_t which = program.Byte();
        if (which % 3 != 2)
            entry->mpEmitterState = states[which % 3];
        entry->mPosition = Vector3(GeometryFloat(program), GeometryFloat(program), GeometryFloat(program));
        entry->mColor =
            Color(GeometryFloat(program), GeometryFloat(program), GeometryFloat(program), GeometryFloat(program));
        entry->mScale = Vector2(GeometryFloat(program), GeometryFloat(program));
        entry->mLife = GeometryFloat(program);
        entry->mAge = GeometryFloat(program);
        entry->mTwist = GeometryFloat(program);
        entry->mSpriteAnimationRate = GeometryFloat(program);
        entry->mSpriteAnimation = static_cast<int32_t>(program.Word());
        if constexpr ((N & eParticleFeature_Rotation3D) != 0)
            entry->mOrientation = Quaternion(GeometryFloat(program), GeometryFloat(program), GeometryFloat(program),
                                             GeometryFloat(program));
        if constexpr ((N & 1) != 0)
            entry->mPropertyAnimation = static_cast<int32_t>(program.Word());
        else
            entry->mPropertyAnimation = GeometryFloat(program);
    }

    const uint32_t segments = SegmentsOf(bucket);
    const bool strip = bucket.mKey.IsStrip();
    const int64_t reserved =
        strip ? ParticleStripVertexCount(count, segments) : (pointFlag ? 1 : 4) * static_cast<int64_t>(count);
    const size_t vertexBytes = pointFlag ? sizeof(ParticleVertex<N>) : sizeof(ParticleCornerVertex<N>);
    for (int64_t shortBy : {int64_t{0}, int64_t{1}})
    {
        const int64_t capacity = reserved - shortBy;
        if (capacity < 0)
            continue;
        GuardedVertices vertices(static_cast<size_t>(capacity) * vertexBytes);
        ParticleGeometryJobParams params;
        params.mViewMatrix.m[3][2] = GeometryFloat(program);
        params.mpProperties = (setup & 2) != 0 ? &properties : nullptr;
        params.mpSprite = (setup & 4) != 0 ? &sprite : nullptr;
        params.mpBucket = &bucket;
        params.mpVertices = vertices.Start();
        params.mVertexCapacity = capacity;
        int32_t drawn = -1;
        params.mpDrawCount = &drawn;
        ParticleBucketImpl<N>::BuildParticleGeometry(&params);
        RequireGeometry(drawn >= 0 && static_cast<uint32_t>(drawn) <= count);
        const int64_t written = strip ? ParticleStripVertexCount(static_cast<uint32_t>(drawn), segments)
                                      : (pointFlag ? 1 : 4) * static_cast<int64_t>(drawn);
        RequireGeometry(written <= capacity);
        if (drawn == 0)
            RequireGeometry(vertices.Untouched());
    }
    bucket.mEntries.Truncate(0);
    for (const Ptr<ParticleEmitterState>& state : states)
        RequireGeometry(state->GetRefCount() == 1 + (state == bucket.mKey.mpEmitterState ? 1 : 0));
}

using ParticleGeometryRunner = void (*)(FuzzProgram&, uint8_t);

template <int... N>
constexpr std::array<ParticleGeometryRunner, 32> ParticleGeometryRunners(std::integer_sequence<int, N...>)
{
    return {&RunGeometry<N>...};
}

constexpr std::array<ParticleGeometryRunner, 32> kParticleGeometryRunners =
    ParticleGeometryRunners(std::make_integer_sequence<int, 32>{});

void PushFloat(std::vector<uint8_t>& seed, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int shift = 24; shift >= 0; shift -= 8)
        seed.push_back(static_cast<uint8_t>(bits >> shift));
}

void WriteSeeds(const char* folder)
{
    std::vector<std::vector<uint8_t>> seeds;
    // Sprites (0), twisted quads (6), strips with 1 and 4 segments (12, 30), three particles each.
    const uint8_t masks[4] = {0, 6, 12, 30};
    const uint8_t kinds[4] = {0x20, 0xA1, 0x20, 0x21};
    const uint8_t subdivisions[4] = {3, 3, 4, 7};
    for (size_t s = 0; s < 4; ++s)
    {
        std::vector<uint8_t> seed = {masks[s], 6, kinds[s]};
        for (int state = 0; state < 2; ++state)
        {
            for (int i = 0; i < 8; ++i)
                PushFloat(seed, i == 1 ? 0.1f : 0.0f);
            seed.push_back(subdivisions[s]);
            seed.push_back(0);
            for (int i = 0; i < 8; ++i)
                seed.push_back(static_cast<uint8_t>(i + 1));
        }
        seed.insert(seed.end(), {1, 1, 0, 0, 3});
        for (int i = 0; i < 3; ++i)
        {
            seed.push_back(0);
            const float values[] = {static_cast<float>(i),
                                    0.0f,
                                    -10.0f - static_cast<float>(i),
                                    0.5f,
                                    0.5f,
                                    0.5f,
                                    0.5f,
                                    1.0f,
                                    1.0f,
                                    4.0f,
                                    1.0f,
                                    0.25f,
                                    2.0f};
            for (float value : values)
                PushFloat(seed, value);
            seed.insert(seed.end(), {0xFF, 0xFF, 0xFF, 0xFE});
            if ((masks[s] & eParticleFeature_Rotation3D) != 0)
                for (float value : {0.0f, 0.0f, 0.0f, 1.0f})
                    PushFloat(seed, value);
            seed.insert(seed.end(), {0, 0, 0, 0});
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
    if (const char* folder = std::getenv("PARTICLE_GEOMETRY_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const uint8_t mask = program.Byte();
    const uint8_t setup = program.Byte();
    kParticleGeometryRunners[mask % 32](program, setup);
    return 0;
}
