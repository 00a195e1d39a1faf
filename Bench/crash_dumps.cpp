// Pruning a folder of 1,000 crash dumps to the three newest, beside a plain std::filesystem scan and
// sort of the same files by the same times that deletes the same ones. Each pass makes the files
// again outside the timing.
#include <benchmark/benchmark.h>

#include "app/platform/CrashDumps.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kDumpCount = 1000;

struct DumpFolder
{
    DumpFolder()
    {
        path = "/tmp/gameengine-bench-dumps-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
    }
    ~DumpFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // Tops the folder up to kDumpCount empty dumps (the pruned ones are made again).
    void Refill() const
    {
        for (int i = 0; i < kDumpCount; ++i)
        {
            const std::string file = path + "/" + std::to_string(i) + ".dmp";
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0)
                close(fd);
        }
    }
    std::string path;
};

void BM_CrashDumpPrune_Engine(benchmark::State& state)
{
    const DumpFolder folder;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.Refill();
        state.ResumeTiming();
        benchmark::DoNotOptimize(PruneCrashDumps(folder.path, kCrashDumpsKept));
    }
    state.SetItemsProcessed(state.iterations() * kDumpCount);
}
BENCHMARK(BM_CrashDumpPrune_Engine);

// The same pruning written plainly: iterate the folder, take each regular "*.dmp" file's creation
// time (modification time without one), sort newest first keeping listing order, remove the rest.
void BM_CrashDumpPrune_FilesystemSort(benchmark::State& state)
{
    const DumpFolder folder;
    struct Entry
    {
        std::filesystem::path path;
        int64_t sec;
        int64_t nsec;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.Refill();
        state.ResumeTiming();
        std::vector<Entry> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        {
            if (entry.path().extension() != ".dmp")
                continue;
            struct statx status = {};
            if (statx(AT_FDCWD, entry.path().c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME,
                      &status) != 0 ||
                !S_ISREG(status.stx_mode))
                continue;
            const statx_timestamp& time = (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime;
            entries.push_back({entry.path(), time.tv_sec, time.tv_nsec});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.sec != b.sec ? a.sec > b.sec : a.nsec > b.nsec;
        });
        size_t removed = 0;
        for (size_t i = kCrashDumpsKept; i < entries.size(); ++i)
            removed += std::filesystem::remove(entries[i].path) ? 1 : 0;
        benchmark::DoNotOptimize(removed);
    }
    state.SetItemsProcessed(state.iterations() * kDumpCount);
}
BENCHMARK(BM_CrashDumpPrune_FilesystemSort);

} // namespace
