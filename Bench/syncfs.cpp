// SyncFs: reading a manifest of 10,000 entries (about 1 MiB) beside yajl itself parsing the same
// bytes with callbacks that do nothing, beside building the same records without JSON (the floor the
// record sets), and beside the two one after the other (the floor of any reader over yajl); the
// quick check of a file system of 10,000 files (listing the folder, each file's size, the comparison
// with the manifest) beside stat on the same paths, and beside open, fstat and close (what a check
// that opens every file, as the engine's does, pays at least: the floor).

#include "BenchScale.h"
#include "network/NetworkStartUp.h"
#include "network/syncfs/SyncFsFileSystem.h"
#include "network/syncfs/SyncFsService.h"
#include "resources/ResourceDirectory.h"
#include "streams/MemoryStreams.h"
#include "support/TestFolderLocation.h"

#include <benchmark/benchmark.h>
#include <yajl/yajl_parse.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kEntries = 10000;

// 32 hexadecimal digits that differ from the first on, as digests do.
std::string Md5Text(size_t i)
{
    uint64_t a = i * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    a ^= a >> 29;
    const uint64_t b = a * 0xBF58476D1CE4E5B9ull;
    char text[33];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return text;
}

std::string ManifestText(size_t entries, size_t length)
{
    std::string text = "{\"fsk\":\"bench\",\"objects\":[";
    for (size_t i = 0; i < entries; ++i)
    {
        text += i == 0 ? "{" : ",{";
        text += "\"name\":\"file_" + std::to_string(i) + ".bin\",\"url\":\"https://cdn.example.invalid/content/" +
                Md5Text(i) + "?v=1\",\"md5\":\"" + Md5Text(i) + "\",\"content-length\":" + std::to_string(length) +
                ",\"type\":\"application/octet-stream\"}";
    }
    return text + "]}";
}

const std::string& BenchManifest()
{
    static const std::string text = ManifestText(BenchSize(kEntries), 12345);
    return text;
}

void BM_SyncFsManifest_Engine(benchmark::State& state)
{
    StartUpToNetwork();
    std::string text = BenchManifest();
    for (auto _ : state)
    {
        SyncFs::Manifest manifest;
        Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("bench manifest"), text.data(), text.size());
        benchmark::DoNotOptimize(manifest.ParseStream(stream));
        benchmark::DoNotOptimize(manifest.mFiles.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SyncFsManifest_Engine)->Unit(benchmark::kMillisecond);

// The floor the manifest record sets: the same 10,000 entries (an entry, its three texts copied,
// the list and the MD5 index, and their release) built from texts already split, without any JSON.
void BM_SyncFsManifest_RecordsOnly(benchmark::State& state)
{
    StartUpToNetwork();
    const size_t entries = BenchSize(kEntries);
    std::vector<std::string> names, urls, md5s;
    for (size_t i = 0; i < entries; ++i)
    {
        names.push_back("file_" + std::to_string(i) + ".bin");
        md5s.push_back(Md5Text(i));
        urls.push_back("https://cdn.example.invalid/content/" + md5s[i] + "?v=1");
    }
    for (auto _ : state)
    {
        SyncFs::Manifest manifest;
        for (size_t i = 0; i < entries; ++i)
        {
            auto* entry = new SyncFs::FileInfo;
            entry->mName = String(names[i].data(), names[i].size());
            entry->mUrl = String(urls[i].data(), urls[i].size());
            entry->mMd5 = String(md5s[i].data(), md5s[i].size());
            entry->mContentLength = 12345;
            manifest.AddFile(entry);
        }
        benchmark::DoNotOptimize(manifest.mFiles.size());
    }
}
BENCHMARK(BM_SyncFsManifest_RecordsOnly)->Unit(benchmark::kMillisecond);

int Ignore(void*)
{
    return 1;
}
int IgnoreBoolean(void*, int)
{
    return 1;
}
int IgnoreInteger(void*, long long)
{
    return 1;
}
int IgnoreDouble(void*, double)
{
    return 1;
}
int IgnoreText(void*, const unsigned char*, size_t)
{
    return 1;
}

void BM_SyncFsManifest_YajlEmptyCallbacks(benchmark::State& state)
{
    const std::string& text = BenchManifest();
    const yajl_callbacks callbacks = {&Ignore, &IgnoreBoolean, &IgnoreInteger, &IgnoreDouble, nullptr, &IgnoreText,
                                      &Ignore, &IgnoreText,    &Ignore,        &Ignore,       &Ignore};
    for (auto _ : state)
    {
        yajl_handle handle = yajl_alloc(&callbacks, nullptr, nullptr);
        yajl_config(handle, yajl_allow_comments, 1);
        bool ok =
            yajl_parse(handle, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == yajl_status_ok;
        ok = yajl_complete_parse(handle) == yajl_status_ok && ok;
        benchmark::DoNotOptimize(ok);
        yajl_free(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SyncFsManifest_YajlEmptyCallbacks)->Unit(benchmark::kMillisecond);
// bench goal: SyncFsManifest YajlEmptyCallbacks <= 2

// The floor of any manifest reader over yajl: yajl's parse of the same bytes with empty callbacks,
// then the same 10,000 records built from texts already split (as BM_SyncFsManifest_RecordsOnly).
// It leaves out what the engine's reader does between the two: an event per callback with its text
// copied, the path kept and matched, the 1024-byte reads, and the check of every entry's name and
// MD5 text.
void BM_SyncFsManifest_YajlAndRecords(benchmark::State& state)
{
    StartUpToNetwork();
    const std::string& text = BenchManifest();
    const size_t entries = BenchSize(kEntries);
    std::vector<std::string> names, urls, md5s;
    for (size_t i = 0; i < entries; ++i)
    {
        names.push_back("file_" + std::to_string(i) + ".bin");
        md5s.push_back(Md5Text(i));
        urls.push_back("https://cdn.example.invalid/content/" + md5s[i] + "?v=1");
    }
    const yajl_callbacks callbacks = {&Ignore, &IgnoreBoolean, &IgnoreInteger, &IgnoreDouble, nullptr, &IgnoreText,
                                      &Ignore, &IgnoreText,    &Ignore,        &Ignore,       &Ignore};
    for (auto _ : state)
    {
        yajl_handle handle = yajl_alloc(&callbacks, nullptr, nullptr);
        yajl_config(handle, yajl_allow_comments, 1);
        bool ok =
            yajl_parse(handle, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == yajl_status_ok;
        ok = yajl_complete_parse(handle) == yajl_status_ok && ok;
        benchmark::DoNotOptimize(ok);
        yajl_free(handle);
        SyncFs::Manifest manifest;
        for (size_t i = 0; i < entries; ++i)
        {
            auto* entry = new SyncFs::FileInfo;
            entry->mName = String(names[i].data(), names[i].size());
            entry->mUrl = String(urls[i].data(), urls[i].size());
            entry->mMd5 = String(md5s[i].data(), md5s[i].size());
            entry->mContentLength = 12345;
            manifest.AddFile(entry);
        }
        benchmark::DoNotOptimize(manifest.mFiles.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SyncFsManifest_YajlAndRecords)->Unit(benchmark::kMillisecond);
// bench goal: SyncFsManifest YajlAndRecords <= 2 (floor)

// A SyncFs root whose file system "bench" holds exactly the files of its applied manifest.
struct QuickCheckWorld
{
    QuickCheckWorld()
    {
        StartUpToNetwork();
        const size_t files = BenchSize(kEntries);
        const std::filesystem::path data = folder.mPath / "Data" / "bench";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(folder.mPath / "Meta");
        std::filesystem::create_directories(folder.mPath / "Temp");
        for (size_t i = 0; i < files; ++i)
        {
            const std::filesystem::path path = data / ("file_" + std::to_string(i) + ".bin");
            std::ofstream(path, std::ios::binary) << std::string(64, 'q');
            paths.push_back(path.string());
        }
        std::ofstream(folder.mPath / "Meta" / "bench.json", std::ios::binary) << ManifestText(files, 64);
        SyncFs::GetSyncFs().InitializeAt(String((folder.mPath.string() + "/").c_str()));
        fileSystem = SyncFs::GetSyncFs().GetFileSystem(String("bench"));
    }

    TempFolder folder{"syncfs_bench"};
    std::vector<std::string> paths;
    SyncFs::FileSystem* fileSystem = nullptr;
};

QuickCheckWorld& CheckWorld()
{
    static QuickCheckWorld* world = new QuickCheckWorld;
    return *world;
}

void BM_SyncFsQuickCheck_Engine(benchmark::State& state)
{
    QuickCheckWorld& world = CheckWorld();
    if (world.fileSystem == nullptr || !world.fileSystem->QuickCheck())
    {
        state.SkipWithError("the file system is not complete");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(world.fileSystem->QuickCheck());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * world.paths.size()));
}
BENCHMARK(BM_SyncFsQuickCheck_Engine)->Unit(benchmark::kMillisecond);

// Each file's size by stat alone: a floor below the floor, as it leaves out the open that tells
// whether each file can be read.
void BM_SyncFsQuickCheck_Stat(benchmark::State& state)
{
    QuickCheckWorld& world = CheckWorld();
    for (auto _ : state)
    {
        uint64_t total = 0;
        for (const std::string& path : world.paths)
        {
            struct stat info;
            if (stat(path.c_str(), &info) == 0)
                total += static_cast<uint64_t>(info.st_size);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * world.paths.size()));
}
BENCHMARK(BM_SyncFsQuickCheck_Stat)->Unit(benchmark::kMillisecond);
// bench goal: SyncFsQuickCheck Stat <= 1.5 (floor)

// What a quick check that opens every file for its size pays (a file that cannot be opened leaves
// the state as it was): open, fstat and close on the same paths, the floor of the engine's check,
// which also lists the folder and compares the sizes with the manifest.
void BM_SyncFsQuickCheck_OpenFstatClose(benchmark::State& state)
{
    QuickCheckWorld& world = CheckWorld();
    for (auto _ : state)
    {
        uint64_t total = 0;
        for (const std::string& path : world.paths)
        {
            const int file = open(path.c_str(), O_RDONLY);
            struct stat info;
            if (file >= 0 && fstat(file, &info) == 0)
                total += static_cast<uint64_t>(info.st_size);
            if (file >= 0)
                close(file);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * world.paths.size()));
}
BENCHMARK(BM_SyncFsQuickCheck_OpenFstatClose)->Unit(benchmark::kMillisecond);
// bench goal: SyncFsQuickCheck OpenFstatClose <= 1.2 (floor)

} // namespace
