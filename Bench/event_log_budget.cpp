// The event-log file budget's pass over the user folder (listing the session stores and pages, their
// sizes and the sort by name) beside the same work done directly: readdir, a name match, stat and
// a sort by name, over 1,000 files.

#include "BenchScale.h"
#include "network/NetworkStartUp.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{

constexpr size_t kFiles = 1000;

struct BudgetBenchWorld
{
    BudgetBenchWorld()
    {
        StartUpToNetwork();
        // Ten sessions of one store and 99 pages each, written in no particular order.
        const size_t files = BenchSize(kFiles);
        for (size_t i = 0; i < files; ++i)
        {
            const size_t session = (i * 7) % 10;
            const std::string name =
                (i % 100 == 0) ? "session_" + std::to_string(1000 + session) + ".estore"
                               : "session_" + std::to_string(1000 + session) + "_Page" + std::to_string(i) + ".epage";
            std::ofstream(folder.mPath / name, std::ios::binary) << std::string(64 + i % 512, 'e');
        }
        std::ofstream(folder.mPath / "prefs.prop", std::ios::binary) << "x";
        path = folder.mPath.string() + "/";
        user = ResourceConcreteLocation_Directory::Create(Symbol(EventLogFileBudget::kLocationName),
                                                          String(path.c_str()), false);
        EventLogFileBudget::Create();
        Set<String> bases;
        bases.insert(String("session"));
        GetEventLogFileBudget()->Initialize(EventLogFileBudget::kSessionMaximumBytes, bases, String("session_9999"));
    }

    TempFolder folder{"event_log_budget_bench"};
    std::string path;
    Ptr<ResourceConcreteLocation> user;
};

BudgetBenchWorld& BudgetWorld()
{
    static BudgetBenchWorld* world = new BudgetBenchWorld;
    return *world;
}

void BM_EventLogBudgetPass_Engine(benchmark::State& state)
{
    BudgetWorld();
    EventLogFileBudget& budget = *GetEventLogFileBudget();
    for (auto _ : state)
    {
        budget.ScanFiles();
        benchmark::DoNotOptimize(budget.GetTotalBytes());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(budget.GetFiles().size()));
}
BENCHMARK(BM_EventLogBudgetPass_Engine);

void BM_EventLogBudgetPass_ReaddirStat(benchmark::State& state)
{
    const std::string& path = BudgetWorld().path;
    size_t listed = 0;
    for (auto _ : state)
    {
        std::vector<std::pair<std::string, uint64_t>> files;
        uint64_t total = 0;
        if (DIR* dir = opendir(path.c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                if (fnmatch("session*.estore", entry->d_name, 0) != 0 &&
                    fnmatch("session*.epage", entry->d_name, 0) != 0)
                    continue;
                struct stat info;
                if (stat((path + entry->d_name).c_str(), &info) != 0)
                    continue;
                total += static_cast<uint64_t>(info.st_size);
                files.emplace_back(entry->d_name, static_cast<uint64_t>(info.st_size));
            }
            closedir(dir);
        }
        std::sort(files.begin(), files.end());
        listed = files.size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(listed));
}
BENCHMARK(BM_EventLogBudgetPass_ReaddirStat);

} // namespace
