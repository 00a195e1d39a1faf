// Name lookup in a folder of 10,000 files: the folder location's in-memory name index (one folder
// lock, one tree search) against asking the file system with access() for the same names, in a
// random order. The engine names resources by Symbol (records and locations keep only that), so
// its lookup takes the Symbol; access() takes the path text.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchOrder.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/ResourceDirectory.h"
#include "resources/ResourcesStartUp.h"

namespace
{
constexpr size_t kResourceLocationsFiles = 10000;

struct ResourceLocationsFixture
{
    std::filesystem::path mFolder;
    std::vector<Symbol> mNames;
    std::vector<std::string> mPaths;
    std::vector<uint32_t> mOrder;
    Ptr<ResourceDirectory> mpDirectory;

    ResourceLocationsFixture()
    {
        StartUpToResources();
        mFolder = std::filesystem::temp_directory_path() / ("engine_bench_folder_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        for (size_t i = 0; i < kResourceLocationsFiles; ++i)
        {
            const std::string name = "Resource_" + std::to_string(i * 7919 % 100003) + ".scene";
            mNames.emplace_back(name.c_str());
            mPaths.push_back((mFolder / name).string());
            if (FILE* file = std::fopen(mPaths.back().c_str(), "wb"))
                std::fclose(file);
        }
        mpDirectory = ResourceDirectory::Create(String(mFolder.string().c_str()), false);
        mOrder = MakeRandomOrder(1 << 14, kResourceLocationsFiles);
    }
    ~ResourceLocationsFixture()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
};

ResourceLocationsFixture& GetResourceLocationsFixture()
{
    static ResourceLocationsFixture sFixture;
    return sFixture;
}

void BM_FolderNameLookup_Engine(benchmark::State& state)
{
    ResourceLocationsFixture& fixture = GetResourceLocationsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const Symbol name = fixture.mNames[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        benchmark::DoNotOptimize(fixture.mpDirectory->Exists(name));
    }
}
BENCHMARK(BM_FolderNameLookup_Engine);

void BM_FolderNameLookup_Access(benchmark::State& state)
{
    ResourceLocationsFixture& fixture = GetResourceLocationsFixture();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& path = fixture.mPaths[fixture.mOrder[i++ & (fixture.mOrder.size() - 1)]];
        benchmark::DoNotOptimize(access(path.c_str(), F_OK));
    }
}
BENCHMARK(BM_FolderNameLookup_Access);
} // namespace
