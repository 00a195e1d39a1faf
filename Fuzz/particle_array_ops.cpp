// libFuzzer target of the particle entry arrays: a byte program runs container operations on the
// entries of a bucket of one of four masks (planar, planar sampled, oriented, oriented facing;
// first byte) and keeps a reference model beside it: appends, inserts, sets and removals through
// ContainerInterface, truncation, growth by a delta (a huge one fails and empties the array),
// copies and assignments into a second array, spawn batches (records with and without a state)
// and the removal of one emitter's particles or of all. After every step: the entries are the
// model's, in its order, with its states and tags; every state's count is one for the target plus
// one per entry of either array that holds it; the live counts and the reserve count are the
// model's; the size never exceeds the capacity. With PARTICLE_ARRAY_OPS_FUZZ_SEEDS=<folder> set, a
// few programs are written there first.

#include "FuzzSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleSpawnRecord.h"
#include "particles/ParticlesStartUp.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kStates = 3;
constexpr size_t kMaxSteps = 256;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// One model entry: the state's index (-1 for none) and the tag kept in the entry's twist.
struct ModelEntry
{
    int state;
    float tag;
    bool operator==(const ModelEntry&) const = default;
};

template <int N>
struct Run
{
    using Entry = ParticleEntryOf<N>;

    Ptr<ParticleEmitterState> states[kStates];
    int32_t live[kStates] = {};
    ParticleBucketImpl<N> bucket{nullptr, false};
    DCArray<Entry> other;
    std::vector<ModelEntry> model;
    std::vector<ModelEntry> otherModel;
    int64_t reserve = 0;
    float nextTag = 1.0f;

    ParticleEmitterState* State(int index) { return index >= 0 ? states[index].Get() : nullptr; }
    int IndexOf(const ParticleEmitterState* state)
    {
        for (int i = 0; i < kStates; ++i)
            if (states[i].Get() == state)
                return i;
        return -1;
    }

    Entry Make(int state)
    {
        Entry entry{};
        entry.mpEmitterState = State(state);
        entry.mTwist = nextTag++;
        return entry;
    }

    static std::vector<ModelEntry> Read(const DCArray<Entry>& entries, Run& run)
    {
        std::vector<ModelEntry> out;
        for (int32_t i = 0; i < entries.mSize; ++i)
            out.push_back({run.IndexOf(entries[i].mpEmitterState.Get()), entries[i].mTwist});
        return out;
    }

    void Check()
    {
        DCArray<Entry>& entries = bucket.mEntries;
        Require(entries.mSize >= 0 && entries.mSize <= entries.mCapacity);
        Require(other.mSize >= 0 && other.mSize <= other.mCapacity);
        Require(Read(entries, *this) == model);
        Require(Read(other, *this) == otherModel);
        for (int s = 0; s < kStates; ++s)
        {
            int32_t expected = 1;
            for (const ModelEntry& e : model)
                expected += e.state == s ? 1 : 0;
            for (const ModelEntry& e : otherModel)
                expected += e.state == s ? 1 : 0;
            Require(states[s]->GetRefCount() == expected);
            Require(states[s]->miLiveCount == live[s]);
        }
        Require(bucket.mReserveCount == reserve);
    }

    void Step(FuzzProgram& program)
    {
        DCArray<Entry>& entries = bucket.mEntries;
        ContainerInterface& container = entries;
        const int size = static_cast<int>(model.size());
        const uint8_t op = program.Byte() % 11;
        const uint8_t arg = program.Byte();
        const int state = static_cast<int>(arg % (kStates + 1)) - 1;
        switch (op)
        {
        case 0: // append a default entry, then give it a state
        {
            Entry* entry = entries.AddDefault();
            Require(entry != nullptr);
            entry->mpEmitterState = State(state);
            entry->mTwist = nextTag;
            model.push_back({state, nextTag++});
            break;
        }
        case 1: // insert at an index up to the size, from a value or a default
        {
            const int at = size > 0 ? arg % (size + 1) : 0;
            if (arg & 0x80)
            {
                container.AddElement(at, nullptr, nullptr, nullptr);
                model.insert(model.begin() + at, {-1, 0.0f});
            }
            else
            {
                const Entry value = Make(state);
                container.AddElement(at, nullptr, &value, nullptr);
                model.insert(model.begin() + at, {state, value.mTwist});
            }
            break;
        }
        case 2: // set an entry from a value, another entry of the array or a default
        {
            if (size == 0)
                break;
            const int at = arg % size;
            const int from = program.Byte() % size;
            if (arg & 0x80)
            {
                container.SetElement(at, nullptr, nullptr, nullptr);
                model[at] = {-1, 0.0f};
            }
            else if (arg & 0x40)
            {
                container.SetElement(at, nullptr, &entries[from], nullptr);
                model[at] = model[from];
            }
            else
            {
                const Entry value = Make(state);
                container.SetElement(at, nullptr, &value, nullptr);
                model[at] = {state, value.mTwist};
            }
            break;
        }
        case 3: // remove by index, keeping the order
            if (size > 0)
            {
                container.RemoveElement(arg % size);
                model.erase(model.begin() + arg % size);
            }
            break;
        case 4:
            if (arg & 1)
                container.ClearElements();
            else
                entries.Truncate(0);
            model.clear();
            break;
        case 5: // grow by a small delta, or fail with a huge one
            if (arg == 0xFF)
            {
                Require(!ResizeParticleEntries<N>(entries, 400000000));
                Require(entries.mCapacity == 0 && entries.mpStorage == nullptr);
                model.clear();
            }
            else
            {
                Require(ResizeParticleEntries<N>(entries, arg % 9));
            }
            break;
        case 6: // copies into the second array
            if (arg & 1)
            {
                DCArray<Entry> copy(entries);
                other = copy;
            }
            else
            {
                other = entries;
            }
            otherModel = model;
            break;
        case 7: // spawn a batch of up to 7 records, some without a state
        {
            ParticleSpawnRecord records[7];
            const int count = arg % 8;
            for (int i = 0; i < count; ++i)
            {
                const int s = static_cast<int>(program.Byte() % (kStates + 1)) - 1;
                records[i].mpEmitterState = State(s);
                records[i].mTwist = nextTag + static_cast<float>(i);
                if (s >= 0)
                    model.push_back({s, records[i].mTwist});
            }
            nextTag += 7.0f;
            bucket.SpawnParticles(records, count);
            break;
        }
        case 8: // one emitter's particles (or all) leave by swapping the last entry in
        {
            for (size_t i = 0; i < model.size();)
            {
                if (state >= 0 && model[i].state != state)
                {
                    ++i;
                    continue;
                }
                --reserve;
                if (model[i].state >= 0)
                    --live[model[i].state];
                model[i] = model.back();
                model.pop_back();
            }
            reserve = std::max<int64_t>(reserve, 0);
            bucket.RemoveEmitterParticles(State(state));
            break;
        }
        case 9:
            bucket.mReserveCount = static_cast<int32_t>(arg) - 64;
            reserve = bucket.mReserveCount;
            break;
        default: // the second array swaps its contents with the bucket's by assignment
        {
            DCArray<Entry> keep(other);
            other = entries;
            entries = keep;
            std::swap(model, otherModel);
            break;
        }
        }
    }

    void Go(FuzzProgram& program)
    {
        for (Ptr<ParticleEmitterState>& state : states)
        {
            state = ParticleEmitterState::Create();
            Require(state != nullptr);
        }
        for (size_t step = 0; step < kMaxSteps && program.More(); ++step)
        {
            Step(program);
            Check();
        }
    }
};

template <int N>
void RunMask(FuzzProgram& program)
{
    std::vector<Ptr<ParticleEmitterState>> held;
    {
        Run<N> run;
        run.Go(program);
        for (const Ptr<ParticleEmitterState>& state : run.states)
            held.push_back(state);
    }
    // The bucket and the second array are gone: only the program's references remain.
    for (const Ptr<ParticleEmitterState>& state : held)
        Require(state->GetRefCount() == 1);
}

void WriteSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 0, 1, 0, 2, 0, 3, 1, 0, 8, 1, 3, 0},                   // appends, removal by state, order removal
        {1, 7, 5, 1, 2, 3, 0, 1, 8, 0, 6, 1, 10, 0, 8, 2},         // spawn, copies, swap, removal
        {2, 9, 70, 7, 3, 1, 1, 1, 5, 255, 0, 3, 1, 0x41, 0, 4, 1}, // reserve, failed growth, inserts
        {3, 0, 1, 0, 2, 2, 0x40, 1, 2, 0x80, 0, 6, 0, 8, 0},       // sets from the array and defaults
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    if (const char* folder = std::getenv("PARTICLE_ARRAY_OPS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    switch (program.Byte() % 4)
    {
    case 0: RunMask<0>(program); break;
    case 1: RunMask<9>(program); break;
    case 2: RunMask<20>(program); break;
    default: RunMask<31>(program); break;
    }
    return 0;
}
