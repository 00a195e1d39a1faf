// A bare name looked up through the root with 30 resource sets enabled, each mapping a folder of
// 10,000 files (set priorities all different), against probing the 30 folder locations directly in
// priority order for the same names, in a fixed random order. Both find the same location; the
// root adds the logical-location walk and the sets' ordering on top of the folders' own indexes,
// and remembers its answers until a mount or a folder changes. Also whether a name exists
// anywhere (ResourceExists) through the same 30 sets, against access() on the same file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourcesStartUp.h"
#include "resources/patchset/ResourcePatchSet.h"

namespace
{
constexpr size_t kSets = 30;
const size_t kFilesPerFolder = BenchSize(10000);

struct PatchSetsFixture
{
    std::filesystem::path mRoot;
    std::vector<Symbol> mNames;
    std::vector<std::string> mPaths;
    std::vector<Ptr<ResourceConcreteLocation>> mByPriority; // highest first
    std::vector<uint32_t> mOrder;

    PatchSetsFixture()
    {
        StartUpToResources();
        GetRootLocation()->Enable();
        mRoot = std::filesystem::temp_directory_path() / ("engine_bench_sets_" + std::to_string(getpid()));
        for (size_t set = 0; set < kSets; ++set)
        {
            const std::filesystem::path folder = mRoot / ("set" + std::to_string(set));
            std::filesystem::create_directories(folder);
            for (size_t i = 0; i < kFilesPerFolder; ++i)
            {
                const std::string name = "S" + std::to_string(set) + "_" + std::to_string(i * 7919 % 100003) + ".scene";
                mNames.emplace_back(name.c_str());
                mPaths.push_back((folder / name).string());
                if (FILE* file = std::fopen((folder / name).c_str(), "wb"))
                    std::fclose(file);
            }
            const std::string locationName = "<bench set " + std::to_string(set) + ">/";
            Ptr<ResourceConcreteLocation> location = ResourceConcreteLocation_Directory::Create(
                Symbol(locationName.c_str()), String(folder.string().c_str()), false);
            ResourcePatchSet* patchSet = new ResourcePatchSet();
            patchSet->SetName(Symbol(("bench set " + std::to_string(set)).c_str()));
            patchSet->SetPriority(static_cast<int32_t>(set));
            patchSet->AddMapping(Symbol(locationName.c_str()), Symbol(kRootLocationName));
            patchSet->Enable(false, false);
            mByPriority.insert(mByPriority.begin(), location);
        }
        mOrder = MakeRandomOrder(1 << 16, mNames.size());
    }
    ~PatchSetsFixture()
    {
        std::error_code error;
        std::filesystem::remove_all(mRoot, error);
    }
};

PatchSetsFixture& GetPatchSetsFixture()
{
    static PatchSetsFixture sFixture;
    return sFixture;
}

void BM_BareNameThroughSets_Engine(benchmark::State& state)
{
    PatchSetsFixture& fixture = GetPatchSetsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = fixture.mNames[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        benchmark::DoNotOptimize(ResourceFindLocation(name).Get());
    }
}
BENCHMARK(BM_BareNameThroughSets_Engine);

void BM_BareNameThroughSets_DirectProbe(benchmark::State& state)
{
    PatchSetsFixture& fixture = GetPatchSetsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = fixture.mNames[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        ResourceConcreteLocation* found = nullptr;
        for (const Ptr<ResourceConcreteLocation>& location : fixture.mByPriority)
            if (location->HasResource(name))
            {
                found = location.Get();
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareNameThroughSets_DirectProbe);

void BM_ExistsThroughSets_Engine(benchmark::State& state)
{
    PatchSetsFixture& fixture = GetPatchSetsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = fixture.mNames[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        benchmark::DoNotOptimize(ResourceExistsAnywhere(name));
    }
}
BENCHMARK(BM_ExistsThroughSets_Engine);

void BM_ExistsThroughSets_Access(benchmark::State& state)
{
    PatchSetsFixture& fixture = GetPatchSetsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& path = fixture.mPaths[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        benchmark::DoNotOptimize(access(path.c_str(), F_OK));
    }
}
BENCHMARK(BM_ExistsThroughSets_Access);
} // namespace
