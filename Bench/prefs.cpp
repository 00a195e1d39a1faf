// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// Saving the user's preferences (200 keys of mixed types) as the engine does: a snapshot serialised
// into a meta stream, written to "prefs.prop" by a job, its completion waited for on the main
// thread, the file replaced as the engine replaces every file it writes (a temporary file of its own
// name written and synced, renamed over the old one, the folder synced); beside the same replacement
// done with the C library's calls, of the same file bytes, made once before the loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "DurableFileWrite.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "app/prefs/AsyncSavePrefs.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "movement/MovementStartUp.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/ResourceConcreteLocation_Directory.h"

namespace
{
const size_t kPrefsKeys = 200;

struct PrefsBenchFixture
{
    std::filesystem::path mFolder;
    Ptr<ResourceConcreteLocation> mLocation;
    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
    std::vector<char> mBytes;

    PrefsBenchFixture()
    {
        StartUpToMovement();
        EventPool::Create();
        if (JobScheduler::Get() == nullptr)
            JobScheduler::Create(2);
        if (GetCallbackQueues() == nullptr)
            CallbackQueues::Create();
        GetRootLocation()->Enable();
        mFolder = std::filesystem::temp_directory_path() / ("engine_bench_prefs_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        mLocation = ResourceConcreteLocation_Directory::Create(Symbol("<bench prefs>/"),
                                                               String((mFolder.string() + "/").c_str()), false);
        GetRootLocation()->AddChild(Symbol("Bench Prefs"), 20000, mLocation.Get());
        for (size_t i = 0; i < kPrefsKeys; ++i)
        {
            const std::string key = "Bench Pref " + std::to_string(i);
            switch (i % 4)
            {
            case 0: mPrefs.SetKeyValue(Symbol(key.c_str()), static_cast<int32_t>(i)); break;
            case 1: mPrefs.SetKeyValue(Symbol(key.c_str()), static_cast<float>(i) * 0.5f); break;
            case 2: mPrefs.SetKeyValue(Symbol(key.c_str()), String(("value " + key).c_str())); break;
            default: mPrefs.SetKeyValue(Symbol(key.c_str()), (i & 1) != 0); break;
            }
        }
        mHandle = mPrefs.GetHandle();
        WritePrefsFile(mLocation, String("prefs.prop"), mPrefs);
        const std::filesystem::path file = mFolder / "prefs.prop";
        mBytes.resize(std::filesystem::file_size(file));
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd >= 0)
        {
            if (::read(fd, mBytes.data(), mBytes.size()) != static_cast<ssize_t>(mBytes.size()))
                mBytes.clear();
            ::close(fd);
        }
    }
    ~PrefsBenchFixture()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
};

PrefsBenchFixture& GetPrefsBench()
{
    static PrefsBenchFixture sFixture;
    return sFixture;
}

void BM_SavePrefs_Engine(benchmark::State& state)
{
    PrefsBenchFixture& fixture = GetPrefsBench();
    for (auto _ : state)
    {
        if (!AsyncSavePrefs(String("prefs.prop"), fixture.mHandle))
            state.SkipWithError("the save did not start");
        WaitForAsyncSavePrefs();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}
BENCHMARK(BM_SavePrefs_Engine)->UseRealTime();

// The same bytes through the C library's calls, replacing the file as safely as the engine does
// (DurableFileWrite.h: a temporary file of its own name with the target's permissions, written,
// synced, renamed over the target, the folder synced). The engine also serialises the snapshot on
// every save; this side writes bytes made once before the loop.
void BM_SavePrefs_TempFsyncRename(benchmark::State& state)
{
    PrefsBenchFixture& fixture = GetPrefsBench();
    const std::string folder = fixture.mFolder.string();
    const std::string file = (fixture.mFolder / "plain.prop").string();
    for (auto _ : state)
        if (!WriteFileDurably(folder, file, fixture.mBytes.data(), fixture.mBytes.size()))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}
BENCHMARK(BM_SavePrefs_TempFsyncRename)->UseRealTime();
} // namespace
