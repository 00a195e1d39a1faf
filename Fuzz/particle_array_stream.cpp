// libFuzzer target of the particle entry arrays' stored form: the first byte picks the mask N (its
// low five bits) and whether the array already holds two entries of an emitter state (bit 5); the
// rest is read as DCArray<ParticleBucketImpl<N>::ParticleEntry> through the binary meta stream.
// Whatever the bytes: the entries held before stay first and unchanged, no read adds more than
// 1,048,576 entries, every added entry is a default entry without a state, the state keeps exactly
// one reference per entry that holds it, and an array that reads whole writes and reads back the
// same count. With PARTICLE_ARRAY_STREAM_FUZZ_SEEDS=<folder> set, arrays of 0, 1 and 3 entries of a
// few masks are written there first by the engine's writer.

#include "FuzzSupport.h"
#include "particles/ParticleEntryArray.h"
#include "particles/ParticlesStartUp.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

template <int N>
void ReadArray(const uint8_t* data, size_t size, bool prefilled)
{
    using Entry = ParticleEntryOf<N>;
    Ptr<ParticleEmitterState> state(ParticleEmitterState::Create());
    Require(state != nullptr);
    const int32_t held = prefilled ? 2 : 0;
    DCArray<Entry> entries;
    for (int32_t i = 0; i < held; ++i)
    {
        Entry* entry = entries.AddDefault();
        Require(entry != nullptr);
        entry->mpEmitterState = state;
        entry->mTwist = static_cast<float>(i + 1);
    }
    MetaStream stream;
    if (stream.Attach(FuzzInputStream(data, size), eMetaStreamMode_Read, MetaStreamParams()))
    {
        const int32_t result = MetaSerializeObject(&stream, &entries, GetMetaClassDescription<DCArray<Entry>>());
        const Entry blank{};
        Require(entries.mSize >= held && entries.mSize - held <= kMaxStoredParticleEntries);
        Require(entries.mSize <= entries.mCapacity);
        for (int32_t i = 0; i < held; ++i)
            Require(entries[i].mpEmitterState.Get() == state.Get() && entries[i].mTwist == static_cast<float>(i + 1));
        for (int32_t i = held; i < entries.mSize; ++i)
            Require(std::memcmp(static_cast<const void*>(&entries[i]), static_cast<const void*>(&blank),
                                sizeof(Entry)) == 0);
        if (result == eMetaOp_Succeed)
        {
            DCArray<Entry> again;
            Require(ReadFuzzObject(WriteFuzzObject(entries), again));
            Require(again.mSize == entries.mSize);
        }
    }
    Require(state->GetRefCount() == 1 + held);
}

template <int... N>
constexpr std::array<void (*)(const uint8_t*, size_t, bool), sizeof...(N)> MakeReaders(std::integer_sequence<int, N...>)
{
    return {&ReadArray<N>...};
}
constexpr auto kReaders = MakeReaders(std::make_integer_sequence<int, 32>());

template <int N>
void WriteSeedArrays(const char* folder, int& seed)
{
    Ptr<ParticleEmitterState> state(ParticleEmitterState::Create());
    for (int32_t count : {0, 1, 3})
    {
        DCArray<ParticleEntryOf<N>> entries;
        for (int32_t i = 0; i < count; ++i)
            entries.AddDefault()->mpEmitterState = state;
        std::vector<uint8_t> bytes = StreamBytes(WriteFuzzObject(entries));
        bytes.insert(bytes.begin(), static_cast<uint8_t>(N | (count == 1 ? 0x20 : 0)));
        WriteSeedBytes(folder, seed++, ".bin", bytes);
    }
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    WriteSeedArrays<0>(folder, seed);
    WriteSeedArrays<5>(folder, seed);
    WriteSeedArrays<22>(folder, seed);
    WriteSeedArrays<31>(folder, seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    if (const char* folder = std::getenv("PARTICLE_ARRAY_STREAM_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    kReaders[data[0] & 31](data + 1, size - 1, (data[0] & 0x20) != 0);
    return 0;
}
