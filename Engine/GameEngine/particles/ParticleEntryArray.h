#pragma once

// The particle entry of bucket class N and the array that holds a bucket's live particles,
// DCArray<ParticleEntryOf<N>>. Each mask has an entry type of its own (the four layouts are shared,
// the types are not), so that each of the 32 entry arrays answers its own pair of type
// descriptions, named "ParticleBucketImpl<N>::ParticleEntry" and
// "DCArray<ParticleBucketImpl<N>::ParticleEntry>" by the constexpr builder below.
//
// Copying an entry takes one more counted reference to the source's emitter state before the old
// one is given back, then copies every other byte of the layout (padding included, so that a copy
// compares equal to its source byte for byte, as the generic equivalence compares entries). An
// entry that ceases to exist gives its reference back. Moves are copies: a state's count is never
// taken to 0 by moving its particles around.
//
// The entries serialise to nothing: an array stores its count only, and reading gives that many
// default entries, which hold no emitter state. Such entries are never stepped or drawn (a bucket
// drops stateless entries before its frame work), and a bucket's array is a member that nothing
// assigns from another array, so a loaded array never joins a live bucket.

#include <array>
#include <cstdint>
#include <cstring>

#include "containers/DCArray.h"
#include "particles/ParticleEntry.h"

template <int N>
struct ParticleEntryOf final : ParticleEntryLayoutOf<N>::Type
{
    using Layout = typename ParticleEntryLayoutOf<N>::Type;
    static constexpr int32_t kMask = N;

    // Not user-provided: a value-initialised entry is all zero bytes before the members' defaults
    // (alpha 1, identity orientations) apply.
    ParticleEntryOf() = default;
    ParticleEntryOf(const ParticleEntryOf& other) : Layout() { Assign(other); }
    ParticleEntryOf& operator=(const ParticleEntryOf& other)
    {
        Assign(other);
        return *this;
    }
    ~ParticleEntryOf() = default;

private:
    static constexpr size_t kValueBytes = sizeof(Layout) - sizeof(Ptr<ParticleEmitterState>);

    void Assign(const ParticleEntryOf& other)
    {
        this->mpEmitterState = other.mpEmitterState;
        if (this != &other)
            std::memcpy(reinterpret_cast<char*>(this) + sizeof(Ptr<ParticleEmitterState>),
                        reinterpret_cast<const char*>(&other) + sizeof(Ptr<ParticleEmitterState>), kValueBytes);
    }
};

// The storage alignment the entry sizes ask for: 8 bytes for 104, 16 for 160 and 176.
static_assert(alignof(ParticleEntryOf<0>) == 8 && alignof(ParticleEntryOf<4>) == 16 &&
              alignof(ParticleEntryOf<6>) == 16);
static_assert(sizeof(ParticleEntryOf<3>) == 104 && sizeof(ParticleEntryOf<13>) == 160 &&
              sizeof(ParticleEntryOf<31>) == 176);

// --- Names ---------------------------------------------------------------------------------------

// "ParticleBucketImpl<N>::ParticleEntry", N in decimal, made at compile time.
template <int N>
struct ParticleEntryTypeName
{
    static constexpr std::array<char, 40> Build()
    {
        std::array<char, 40> text{};
        size_t at = 0;
        for (const char* p = "ParticleBucketImpl<"; *p; ++p)
            text[at++] = *p;
        if (N >= 10)
            text[at++] = static_cast<char>('0' + N / 10);
        text[at++] = static_cast<char>('0' + N % 10);
        for (const char* p = ">::ParticleEntry"; *p; ++p)
            text[at++] = *p;
        return text;
    }
    static constexpr std::array<char, 40> kText = Build();
};

template <int N>
constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleEntryOf<N>>)
{
    return ParticleEntryTypeName<N>::kText.data();
}

// --- Array operations the engine's DCArray leaves to its element ------------------------------

// Most particles a stored entry array may announce: entries store no bytes, so the stream cannot
// bound the count by what it holds.
inline constexpr int32_t kMaxStoredParticleEntries = 1 << 20;

// Changes the capacity by delta into a fresh block of exactly the new capacity, keeping the entries
// that fit. When the block cannot be had the array is emptied (every reference released in
// ascending order), its block freed, and the answer is false. Delta 0 changes nothing.
template <int N>
bool ResizeParticleEntries(DCArray<ParticleEntryOf<N>>& entries, int32_t delta);

// Swap-with-last removal of every entry whose emitter state is not set; answers how many went.
template <int N>
int32_t DropStatelessParticleEntries(DCArray<ParticleEntryOf<N>>& entries);

// Builds the two descriptions of mask N and gives the array its serialiser (operations 74, 75).
template <int N>
void RegisterParticleEntryArray();

// Compiled once per mask with the bucket classes (ParticleBucketInstantiations*.cpp).
#define PARTICLE_ENTRY_ARRAY_EXTERN(N)                                                     \
    extern template class DCArray<ParticleEntryOf<N>>;                                     \
    extern template struct MetaTypeDescriber<DCArray<ParticleEntryOf<N>>>;                 \
    extern template bool ResizeParticleEntries<N>(DCArray<ParticleEntryOf<N>>&, int32_t);  \
    extern template int32_t DropStatelessParticleEntries<N>(DCArray<ParticleEntryOf<N>>&); \
    extern template void RegisterParticleEntryArray<N>();
PARTICLE_ENTRY_ARRAY_EXTERN(0)
PARTICLE_ENTRY_ARRAY_EXTERN(1)
PARTICLE_ENTRY_ARRAY_EXTERN(2)
PARTICLE_ENTRY_ARRAY_EXTERN(3)
PARTICLE_ENTRY_ARRAY_EXTERN(4)
PARTICLE_ENTRY_ARRAY_EXTERN(5)
PARTICLE_ENTRY_ARRAY_EXTERN(6)
PARTICLE_ENTRY_ARRAY_EXTERN(7)
PARTICLE_ENTRY_ARRAY_EXTERN(8)
PARTICLE_ENTRY_ARRAY_EXTERN(9)
PARTICLE_ENTRY_ARRAY_EXTERN(10)
PARTICLE_ENTRY_ARRAY_EXTERN(11)
PARTICLE_ENTRY_ARRAY_EXTERN(12)
PARTICLE_ENTRY_ARRAY_EXTERN(13)
PARTICLE_ENTRY_ARRAY_EXTERN(14)
PARTICLE_ENTRY_ARRAY_EXTERN(15)
PARTICLE_ENTRY_ARRAY_EXTERN(16)
PARTICLE_ENTRY_ARRAY_EXTERN(17)
PARTICLE_ENTRY_ARRAY_EXTERN(18)
PARTICLE_ENTRY_ARRAY_EXTERN(19)
PARTICLE_ENTRY_ARRAY_EXTERN(20)
PARTICLE_ENTRY_ARRAY_EXTERN(21)
PARTICLE_ENTRY_ARRAY_EXTERN(22)
PARTICLE_ENTRY_ARRAY_EXTERN(23)
PARTICLE_ENTRY_ARRAY_EXTERN(24)
PARTICLE_ENTRY_ARRAY_EXTERN(25)
PARTICLE_ENTRY_ARRAY_EXTERN(26)
PARTICLE_ENTRY_ARRAY_EXTERN(27)
PARTICLE_ENTRY_ARRAY_EXTERN(28)
PARTICLE_ENTRY_ARRAY_EXTERN(29)
PARTICLE_ENTRY_ARRAY_EXTERN(30)
PARTICLE_ENTRY_ARRAY_EXTERN(31)
#undef PARTICLE_ENTRY_ARRAY_EXTERN
