// Property key lookup beside std::unordered_map over the same keys: a local hit in a set of 30
// keys, a hit four parents up, and a miss through 40 parents of 30 keys each (the unordered_map
// side does the same number of map probes). A set keeps its keys in a sorted index by name CRC
// and, below 512 keys, a table of slots by CRC beside it, so a lookup is a probe of that table
// per set on the way.
//
// Reading 1,000, 10,000 and 100,000 keys of mixed types (int32, float, String, bool): the engine's
// stored form into a fresh set, beside RapidJSON parsing the same keys as a JSON object and
// building the set from its DOM in bulk (appended, then sorted once, as the engine's readers do),
// so that both sides grow with their work alone; and the engine's JSON import of the 10,000-key
// text, beside RapidJSON's parse alone.
//
// Making 1,000, 10,000 and 100,000 new keys one SetKeyValue at a time in a fresh set, beside a
// std::map ordered by key CRC (a balanced tree, the usual ordered index) taking the same keys and
// values one insertion at a time; both sides start empty and let go of everything each round.
// Beside them the bare loop of the least work per new key (a search and a record), the floor
// under how the time may grow with the keys.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaOperations.h"
#include "properties/PropertiesStartUp.h"
#include "properties/PropertyBucketSort.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetKeyBatch.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
constexpr int kKeysPerSet = 30;
constexpr int kChainLength = 40;

std::vector<Symbol> MakeKeys(int count, uint64_t seed)
{
    std::vector<Symbol> keys;
    uint64_t state = seed;
    for (int i = 0; i < count; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        keys.emplace_back(state | 1);
    }
    return keys;
}

struct PropertySetFixture
{
    // mSets[0] is the child; mSets[i + 1] is the only parent of mSets[i].
    std::vector<std::unique_ptr<PropertySet>> mSets;
    std::vector<std::vector<Symbol>> mKeys;
    std::vector<std::unordered_map<uint64_t, int>> mMaps;

    PropertySetFixture()
    {
        StartUpToProperties();
        for (int i = 0; i <= kChainLength; ++i)
        {
            mSets.push_back(std::make_unique<PropertySet>());
            mKeys.push_back(MakeKeys(kKeysPerSet, 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i) * 7919u));
            mMaps.emplace_back();
            for (int k = 0; k < kKeysPerSet; ++k)
            {
                mSets[i]->SetKeyValue(mKeys[i][k], k);
                mMaps[i].emplace(mKeys[i][k].GetCRC(), k);
            }
        }
        for (int i = 0; i < kChainLength; ++i)
            mSets[i]->AddParent(mSets[i + 1]->GetHandle(), false, true, false, false);
    }
};

PropertySetFixture& GetPropertySetFixture()
{
    static PropertySetFixture* sFixture = new PropertySetFixture();
    return *sFixture;
}

void BM_PropLocalHit_Engine(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    PropertySet& set = *f.mSets[0];
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.GetKeyValuePtr(f.mKeys[0][k], true));
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropLocalHit_Engine);

void BM_PropLocalHit_UnorderedMap(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    auto& map = f.mMaps[0];
    int k = 0;
    for (auto _ : state)
    {
        auto it = map.find(f.mKeys[0][k].GetCRC());
        benchmark::DoNotOptimize(it == map.end() ? nullptr : &it->second);
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropLocalHit_UnorderedMap);

void BM_PropFourParentsUp_Engine(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    PropertySet& set = *f.mSets[0];
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.GetKeyValuePtr(f.mKeys[4][k], true));
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropFourParentsUp_Engine);

// The same walk by hand: a probe of each map until the fifth.
void BM_PropFourParentsUp_UnorderedMap(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    int k = 0;
    for (auto _ : state)
    {
        const uint64_t key = f.mKeys[4][k].GetCRC();
        const int* found = nullptr;
        for (int i = 0; i <= 4 && found == nullptr; ++i)
        {
            auto it = f.mMaps[i].find(key);
            if (it != f.mMaps[i].end())
                found = &it->second;
        }
        benchmark::DoNotOptimize(found);
        k = k + 1 == kKeysPerSet ? 0 : k + 1;
    }
}
BENCHMARK(BM_PropFourParentsUp_UnorderedMap);

void BM_PropMissThroughForty_Engine(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    PropertySet& set = *f.mSets[0];
    const Symbol missing("a key no set has");
    for (auto _ : state)
        benchmark::DoNotOptimize(set.GetKeyValuePtr(missing, true));
}
BENCHMARK(BM_PropMissThroughForty_Engine);

void BM_PropMissThroughForty_UnorderedMap(benchmark::State& state)
{
    PropertySetFixture& f = GetPropertySetFixture();
    const uint64_t missing = Symbol("a key no set has").GetCRC();
    for (auto _ : state)
    {
        const int* found = nullptr;
        for (auto& map : f.mMaps)
        {
            auto it = map.find(missing);
            if (it != map.end())
            {
                found = &it->second;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PropMissThroughForty_UnorderedMap);
constexpr int kFileKeys = 10000;

// A set of `keys` keys in the engine's stored form and the same keys and values as JSON text.
// Floats are never whole numbers, so the JSON import reads them as numbers with a fraction.
struct FileData
{
    std::vector<uint8_t> mStored;
    std::string mJson;
    int mKeys;
    // The keys as the floor under reading them takes them, already decoded: each key's CRC, its
    // value's four bytes (or none) and its text (empty unless the value is a String).
    std::vector<uint64_t> mCrcs;
    std::vector<uint32_t> mBits;
    std::vector<std::string> mTexts;

    explicit FileData(int keys) : mKeys(keys)
    {
        StartUpToProperties();
        PropertySet set;
        mJson = "{";
        char buffer[64];
        for (int i = 0; i < keys; ++i)
        {
            const std::string name = "key " + std::to_string(i);
            const Symbol key(name.c_str());
            mCrcs.push_back(key.GetCRC());
            mBits.push_back(0);
            mTexts.emplace_back();
            if (i != 0)
                mJson += ",";
            mJson += "\"" + name + "\":";
            switch (i % 4)
            {
            case 0:
                set.SetKeyValue(key, i * 3 - 7000);
                mBits.back() = static_cast<uint32_t>(i * 3 - 7000);
                mJson += std::to_string(i * 3 - 7000);
                break;
            case 1:
            {
                const float value = static_cast<float>(i) * 0.5f + 0.25f;
                set.SetKeyValue(key, value);
                std::memcpy(&mBits.back(), &value, sizeof(value));
                std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
                mJson += buffer;
                break;
            }
            case 2:
            {
                const std::string text = "value of key " + std::to_string(i);
                set.SetKeyValue(key, String(text.c_str()));
                mTexts.back() = text;
                mJson += "\"" + text + "\"";
                break;
            }
            default:
                set.SetKeyValue(key, (i & 4) != 0);
                mBits.back() = (i & 4) != 0 ? 1u : 0u;
                mJson += (i & 4) != 0 ? "true" : "false";
                break;
            }
        }
        mJson += "}";

        Ptr<DataStream> target =
            CreateMemoryStream(ResourceAddress(Symbol("bench.prop"), ResourceAddress::eScheme_Memory), nullptr);
        MetaStream stream;
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        MetaSerializeObject(&stream, &set, GetMetaClassDescription<PropertySet>());
        stream.Close();
        mStored = ReadWholeStream<std::vector<uint8_t>>(target);
    }
};

// The data of a benchmark argument (a key count, smaller in a smoke run), made once per count.
FileData& GetFile(int64_t keys = kFileKeys)
{
    static std::map<int64_t, FileData*> sData;
    FileData*& data = sData[keys];
    if (data == nullptr)
        data = new FileData(static_cast<int>(BenchSize(static_cast<size_t>(keys))));
    return *data;
}

Ptr<DataStream> SourceOver(void* pBytes, size_t size)
{
    return CreateBufferStream(ResourceAddress(Symbol("bench.src"), ResourceAddress::eScheme_Memory), pBytes, size);
}

void BM_PropFileRead_Engine(benchmark::State& state)
{
    FileData& data = GetFile(state.range(0));
    for (auto _ : state)
    {
        PropertySet set;
        MetaStream stream;
        if (!stream.Attach(SourceOver(data.mStored.data(), data.mStored.size()), eMetaStreamMode_Read,
                           MetaStreamParams()) ||
            MetaSerializeObject(&stream, &set, GetMetaClassDescription<PropertySet>()) != 1 ||
            set.GetNumKeys(false) != data.mKeys)
        {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(&set);
    }
}
BENCHMARK(BM_PropFileRead_Engine)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PropFileRead_RapidJson(benchmark::State& state)
{
    FileData& data = GetFile(state.range(0));
    MetaClassDescription* const intType = GetMetaClassDescription<int32_t>();
    MetaClassDescription* const floatType = GetMetaClassDescription<float>();
    MetaClassDescription* const stringType = GetMetaClassDescription<String>();
    MetaClassDescription* const boolType = GetMetaClassDescription<bool>();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(data.mJson.c_str(), data.mJson.size());
        if (document.HasParseError() || !document.IsObject())
        {
            state.SkipWithError("parse failed");
            return;
        }
        PropertySet set;
        PropertySetKeyBatch batch(&set);
        batch.Reserve(document.MemberCount());
        for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
        {
            const Symbol key(it->name.GetString());
            const rapidjson::Value& value = it->value;
            if (value.IsInt())
            {
                const int32_t number = value.GetInt();
                batch.Store(key, &number, intType, true);
            }
            else if (value.IsNumber())
            {
                const float number = value.GetFloat();
                batch.Store(key, &number, floatType, true);
            }
            else if (value.IsString())
            {
                batch.StoreString(key, String(value.GetString(), value.GetStringLength()), stringType, true);
            }
            else if (value.IsBool())
            {
                const bool flag = value.GetBool();
                batch.Store(key, &flag, boolType, true);
            }
        }
        batch.Merge();
        if (set.GetNumKeys(false) != data.mKeys)
        {
            state.SkipWithError("set incomplete");
            return;
        }
        benchmark::DoNotOptimize(&set);
    }
}
BENCHMARK(BM_PropFileRead_RapidJson)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PropJsonImport10k_Engine(benchmark::State& state)
{
    FileData& data = GetFile();
    for (auto _ : state)
    {
        PropertySet set;
        Ptr<DataStream> source = SourceOver(data.mJson.data(), data.mJson.size());
        if (!set.ImportJSON(source) || set.GetNumKeys(false) != data.mKeys)
        {
            state.SkipWithError("import failed");
            return;
        }
        benchmark::DoNotOptimize(&set);
    }
}
BENCHMARK(BM_PropJsonImport10k_Engine)->Unit(benchmark::kMicrosecond);

void BM_PropJsonImport10k_RapidJson(benchmark::State& state)
{
    FileData& data = GetFile();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(data.mJson.c_str(), data.mJson.size());
        if (document.HasParseError())
        {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(document.MemberCount());
    }
}
BENCHMARK(BM_PropJsonImport10k_RapidJson)->Unit(benchmark::kMicrosecond);

// The keys of a benchmark argument (fewer in a smoke run), made once per count.
const std::vector<Symbol>& GetNewKeys(int64_t count)
{
    static std::map<int64_t, std::vector<Symbol>*> sKeys;
    std::vector<Symbol>*& keys = sKeys[count];
    if (keys == nullptr)
        keys = new std::vector<Symbol>(
            MakeKeys(static_cast<int>(BenchSize(static_cast<size_t>(count))), 0xD1B54A32D192ED03ull));
    return *keys;
}

void BM_PropSetNewKeys_Engine(benchmark::State& state)
{
    StartUpToProperties();
    const std::vector<Symbol>& keys = GetNewKeys(state.range(0));
    for (auto _ : state)
    {
        PropertySet set;
        int32_t value = 0;
        for (const Symbol& key : keys)
            set.SetKeyValue(key, value++);
        if (set.GetNumKeys(false) != static_cast<int32_t>(keys.size()))
        {
            state.SkipWithError("keys lost");
            return;
        }
        benchmark::DoNotOptimize(&set);
    }
}
BENCHMARK(BM_PropSetNewKeys_Engine)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PropSetNewKeys_StdMap(benchmark::State& state)
{
    const std::vector<Symbol>& keys = GetNewKeys(state.range(0));
    for (auto _ : state)
    {
        std::map<uint64_t, std::pair<Symbol, int32_t>> map;
        int32_t value = 0;
        for (const Symbol& key : keys)
            map.insert_or_assign(key.GetCRC(), std::pair<Symbol, int32_t>(key, value++));
        if (map.size() != keys.size())
        {
            state.SkipWithError("keys lost");
            return;
        }
        benchmark::DoNotOptimize(&map);
    }
}
BENCHMARK(BM_PropSetNewKeys_StdMap)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor under making keys one at a time: the least any set must do per new key, a search of
// an index by CRC (here the whole index of the N keys, sorted beforehand, with the engine's
// branch-free halving) and one 64-byte key record filled in (as large as the engine's); no index
// grows or moves, no value is stored through a type. Its growth from 10,000 to 100,000 keys is
// what searches and records alone cost once the index and the records outgrow the caches.
struct BareKeyRecord
{
    uint64_t mCrc;
    const void* mpFound;
    int32_t mValue;
    unsigned char mRest[44];
};
static_assert(sizeof(BareKeyRecord) == 64, "one 64-byte record per key");

// The CRCs of GetNewKeys(count) in ascending order, made once per count.
const std::vector<uint64_t>& GetSortedCrcs(int64_t count)
{
    static std::map<int64_t, std::vector<uint64_t>*> sIndexes;
    std::vector<uint64_t>*& index = sIndexes[count];
    if (index == nullptr)
    {
        index = new std::vector<uint64_t>();
        for (const Symbol& key : GetNewKeys(count))
            index->push_back(key.GetCRC());
        std::sort(index->begin(), index->end());
    }
    return *index;
}

void BM_PropSetNewKeys_BareLoop(benchmark::State& state)
{
    const std::vector<Symbol>& keys = GetNewKeys(state.range(0));
    const std::vector<uint64_t>& index = GetSortedCrcs(state.range(0));
    for (auto _ : state)
    {
        std::unique_ptr<BareKeyRecord[]> records(new BareKeyRecord[keys.size()]);
        int32_t value = 0;
        size_t found = 0;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const uint64_t crc = keys[i].GetCRC();
            const uint64_t* base = index.data();
            size_t count = index.size();
            while (count > 1)
            {
                const size_t half = count / 2;
                base = base[half] <= crc ? base + half : base;
                count -= half;
            }
            found += *base == crc ? 1 : 0;
            BareKeyRecord& record = records[i];
            record.mCrc = crc;
            record.mpFound = base;
            record.mValue = value++;
        }
        if (found != keys.size())
        {
            state.SkipWithError("keys lost");
            return;
        }
        benchmark::DoNotOptimize(records.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PropSetNewKeys_BareLoop)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor under how reading a stored set may grow with its keys: the least any read of the same
// file does. Every stored byte is read once (here summed, with no decoding: the keys and values
// come already decoded); each key gets one 64-byte record (as large as the engine's key record)
// holding its value, a String value its own block (a set owns its text); a key read twice must
// stay one key, so each key probes a slot table twice as wide as the keys; and a set keeps its
// keys ordered by CRC, so the index of (CRC, record) is sorted once at the end with the engine's
// own bucket sort, its working arrays kept between rounds. No stream, no value types, no
// notification. Its growth from 10,000 to 100,000 keys is what this work alone costs once the
// records, slots and index outgrow the caches.
// bench goal: PropFileRead BareLoopFloor (floor)
// bench goal: PropFileRead/100000 growth <= 12
void BM_PropFileRead_BareLoopFloor(benchmark::State& state)
{
    FileData& data = GetFile(state.range(0));
    const size_t keys = data.mCrcs.size();
    unsigned slotBits = 1;
    while ((size_t(1) << slotBits) < keys * 2)
        ++slotBits;
    const size_t slotMask = (size_t(1) << slotBits) - 1;
    using IndexEntry = std::pair<uint64_t, BareKeyRecord*>;
    std::vector<IndexEntry> scratch;
    std::vector<uint32_t> starts;
    for (auto _ : state)
    {
        uint64_t byteSum = 0;
        for (const uint8_t byte : data.mStored)
            byteSum += byte;
        std::unique_ptr<BareKeyRecord[]> records(new BareKeyRecord[keys]);
        std::vector<String> texts;
        texts.reserve(keys / 4 + 1);
        std::vector<uint32_t> slots(slotMask + 1, 0);
        std::vector<IndexEntry> index;
        index.reserve(keys);
        for (size_t i = 0; i < keys; ++i)
        {
            const uint64_t crc = data.mCrcs[i];
            size_t at = static_cast<size_t>((crc * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
            while (slots[at] != 0 && records[slots[at] - 1].mCrc != crc)
                at = (at + 1) & slotMask;
            if (slots[at] != 0)
                continue;
            BareKeyRecord& record = records[index.size()];
            slots[at] = static_cast<uint32_t>(index.size() + 1);
            record.mCrc = crc;
            record.mValue = static_cast<int32_t>(data.mBits[i]);
            record.mpFound = nullptr;
            if (!data.mTexts[i].empty())
            {
                texts.emplace_back(data.mTexts[i].c_str(), data.mTexts[i].size());
                record.mpFound = &texts.back();
            }
            index.emplace_back(crc, &record);
        }
        const auto crcOf = [](const IndexEntry& entry) { return entry.first; };
        if (!BucketSortByKey(index.data(), index.size(), crcOf, scratch, starts))
            std::sort(index.begin(), index.end());
        if (index.size() != static_cast<size_t>(data.mKeys))
        {
            state.SkipWithError("keys lost");
            return;
        }
        benchmark::DoNotOptimize(byteSum);
        benchmark::DoNotOptimize(index.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PropFileRead_BareLoopFloor)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace
