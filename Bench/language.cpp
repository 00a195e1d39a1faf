// Line lookups of the newer language databases beside hand-written equivalents:
//   - by id over 20 loaded databases of 4,000 lines (every tenth line an alias of its neighbour),
//     with and without the reporting out-parameter (which moves the database found to the head),
//     beside 20 std::unordered_map<uint32_t, LanguageRes*> searched in the same list order with
//     the same alias hop;
//   - by resource name over 10,000 lines, beside a std::unordered_map keyed by Symbol that gives
//     the first line in id order of each name, as the database's index by name does (kept while no
//     line anywhere is named, made or removed), and beside the bare scan of the lines' names in id
//     order that the lookup makes when its index is out of date.

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "chore/ChoreStartUp.h"
#include "language/LanguageDB.h"

namespace
{
constexpr uint32_t kLanguageBenchProject = 1;

struct LanguageLookupFixture
{
    std::vector<std::unique_ptr<LanguageDB>> mDatabases;
    std::vector<std::unordered_map<uint32_t, LanguageRes*>> mMaps;
    std::vector<uint32_t> mIds;

    LanguageLookupFixture()
    {
        StartUpToChore();
        const size_t databases = 20;
        const uint32_t lines =
            static_cast<uint32_t>(BenchSize(4000)) > 4095 ? 4095 : static_cast<uint32_t>(BenchSize(4000));
        for (size_t d = 0; d < databases; ++d)
        {
            auto db = std::make_unique<LanguageDB>();
            db->mProjectID = kLanguageBenchProject;
            db->miUniqueID = static_cast<int32_t>(d + 1);
            std::unordered_map<uint32_t, LanguageRes*> map;
            for (uint32_t local = 1; local <= lines; ++local)
            {
                const uint32_t id = MakeLanguageResID(kLanguageBenchProject, static_cast<uint32_t>(d + 1), local);
                LanguageRes& line = db->mLanguageResources[static_cast<ulong32>(id)];
                line.mID = id;
                if (local % 10 == 0)
                    line.mIDAlias = id - 1;
                map.emplace(id, &line);
            }
            mDatabases.push_back(std::move(db));
            mMaps.push_back(std::move(map));
        }
        BenchRandom random;
        const size_t lookups = BenchSize(1000000);
        for (size_t i = 0; i < lookups; ++i)
        {
            const uint32_t d = static_cast<uint32_t>(random.Next(0.0f, static_cast<float>(databases))) + 1;
            const uint32_t local = static_cast<uint32_t>(random.Next(0.0f, static_cast<float>(lines))) + 1;
            mIds.push_back(MakeLanguageResID(kLanguageBenchProject, d, local));
        }
    }

    // Only this fixture's databases are loaded while its benchmarks run.
    void Load()
    {
        for (const auto& db : mDatabases)
            db->AddToLoadedList();
    }
    void Unload()
    {
        for (const auto& db : mDatabases)
            db->RemoveFromLoadedList();
    }

    // The hand-written lookup: the first map holding the id, then one hop to the alias.
    LanguageRes* FindInMaps(uint32_t id, bool followAlias) const
    {
        for (const auto& map : mMaps)
        {
            const auto it = map.find(id);
            if (it == map.end())
                continue;
            LanguageRes* line = it->second;
            if (followAlias && line->mIDAlias != 0)
                return FindInMaps(line->mIDAlias, false);
            return line;
        }
        return nullptr;
    }
};

LanguageLookupFixture& LookupFixture()
{
    static LanguageLookupFixture sFixture;
    return sFixture;
}

void BM_LanguageFindById_Engine(benchmark::State& state)
{
    LanguageLookupFixture& fixture = LookupFixture();
    fixture.Load();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LanguageDB::FindLanguageRes(fixture.mIds[i], nullptr, true));
        i = i + 1 < fixture.mIds.size() ? i + 1 : 0;
    }
    fixture.Unload();
}

void BM_LanguageFindByIdReported_Engine(benchmark::State& state)
{
    LanguageLookupFixture& fixture = LookupFixture();
    fixture.Load();
    size_t i = 0;
    LanguageDB* found = nullptr;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LanguageDB::FindLanguageRes(fixture.mIds[i], &found, true));
        i = i + 1 < fixture.mIds.size() ? i + 1 : 0;
    }
    fixture.Unload();
}

void BM_LanguageFindById_UnorderedMaps(benchmark::State& state)
{
    LanguageLookupFixture& fixture = LookupFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fixture.FindInMaps(fixture.mIds[i], true));
        i = i + 1 < fixture.mIds.size() ? i + 1 : 0;
    }
}

void BM_LanguageFindByIdReported_UnorderedMaps(benchmark::State& state)
{
    BM_LanguageFindById_UnorderedMaps(state);
}

struct LanguageNameFixture
{
    LanguageDB mDB;
    std::unordered_map<uint64_t, LanguageRes*> mByName;
    std::vector<Symbol> mNames;

    LanguageNameFixture()
    {
        StartUpToChore();
        mDB.mProjectID = 2;
        mDB.miUniqueID = 400;
        const uint32_t lines = static_cast<uint32_t>(BenchSize(10000));
        for (uint32_t i = 0; i < lines; ++i)
        {
            const uint32_t id = (2u << 21) + i + 1;
            LanguageRes& line = mDB.mLanguageResources[static_cast<ulong32>(id)];
            line.mID = id;
            line.mResName = Symbol(String::Format("line_%u.lang", i));
            // The scan answers the first line of a name: later duplicates do not replace it.
            mByName.emplace(line.mResName.GetCRC(), &line);
        }
        BenchRandom random(7);
        for (uint32_t i = 0; i < 256; ++i)
            mNames.push_back(Symbol(
                String::Format("line_%u.lang", static_cast<uint32_t>(random.Next(0.0f, static_cast<float>(lines))))));
    }
};

LanguageNameFixture& NameFixture()
{
    static LanguageNameFixture sFixture;
    return sFixture;
}

void BM_LanguageFindByResName_Engine(benchmark::State& state)
{
    LanguageNameFixture& fixture = NameFixture();
    fixture.mDB.AddToLoadedList();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LanguageDB::FindLanguageResByResName(fixture.mNames[i], nullptr, false));
        i = (i + 1) & 255;
    }
    fixture.mDB.RemoveFromLoadedList();
}

// The same work as the lookup with its index up to date: the first line of the name, from a table
// filled once.
// bench goal: LanguageFindByResName UnorderedMap <= 3
void BM_LanguageFindByResName_UnorderedMap(benchmark::State& state)
{
    LanguageNameFixture& fixture = NameFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        // The line itself, as the lookup answers it, not only where the table keeps it.
        const auto at = fixture.mByName.find(fixture.mNames[i].GetCRC());
        benchmark::DoNotOptimize(at != fixture.mByName.end() ? at->second : nullptr);
        i = (i + 1) & 255;
    }
}
// The lookup when its index is out of date (the first after a line's name changed): the names read
// in id order up to the first match.
void BM_LanguageFindByResName_BareScan(benchmark::State& state)
{
    LanguageNameFixture& fixture = NameFixture();
    size_t i = 0;
    size_t linesRead = 0;
    for (auto _ : state)
    {
        const Symbol name = fixture.mNames[i];
        LanguageRes* found = nullptr;
        for (auto& [id, line] : fixture.mDB.mLanguageResources)
        {
            ++linesRead;
            if (line.mResName == name)
            {
                found = &line;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) & 255;
    }
    // Time per line read: the scan's floor per line.
    state.counters["lines_read"] =
        benchmark::Counter(static_cast<double>(linesRead), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_LanguageFindById_Engine);
BENCHMARK(BM_LanguageFindById_UnorderedMaps);
BENCHMARK(BM_LanguageFindByIdReported_Engine);
BENCHMARK(BM_LanguageFindByIdReported_UnorderedMaps);
BENCHMARK(BM_LanguageFindByResName_Engine);
BENCHMARK(BM_LanguageFindByResName_UnorderedMap);
BENCHMARK(BM_LanguageFindByResName_BareScan);
