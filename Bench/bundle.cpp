// A bundle of 100 entries (1 MiB) beside plain file calls on the same bytes: a durable save (entries
// copied as raw bytes, temporary file, flush, rename, folder flush) beside write, fsync and rename
// of the file's bytes by hand (and the same with the folder flush); and reading every entry through
// the bundle's location beside one read() of the whole file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourcesStartUp.h"
#include "resources/bundle/ResourceBundle.h"

namespace
{
constexpr int32_t kEntries = 100;
constexpr size_t kEntryText = 10 * 1024;

struct BenchBlob
{
    String mText;
};
} // namespace

template <>
struct MetaTypeDescriber<BenchBlob>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        BeginDescription<BenchBlob>(d, "BenchBlob");
        d->mpExt = "blob";
        AddMemberRows(d, sMembers, {{"mText", 0, &GetMetaClassDescription<String>}});
    }
};

namespace
{
// The bench's folder, its location and the saved bundle, made once.
struct BundleBench
{
    BundleBench()
    {
        StartUpToResources();
        mFolder = std::filesystem::temp_directory_path() / ("engine_bench_bundle_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        const std::string folder = mFolder.string() + "/";
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol(folder.c_str()), String(folder.c_str()), false);
        auto* bundle = new ResourceBundle();
        bundle->mName = "bench.bundle";
        mBundle = ObjCacheMgr::Get()->AddObject(mpLocation->GetAddress().CreateChild(Symbol("bench.bundle")), bundle,
                                                GetMetaClassDescription<ResourceBundle>());
        for (int32_t i = 0; i < kEntries; ++i)
        {
            const std::string name = "entry" + std::to_string(i) + ".blob";
            HandleBase entry = bundle->GetOrAddResource(String(name.c_str()), GetMetaClassDescription<BenchBlob>());
            static_cast<BenchBlob*>(entry.GetObject())->mText =
                std::string(kEntryText, static_cast<char>('a' + i % 26)).c_str();
            mNames.push_back(Symbol(name.c_str()));
        }
        mBundle.Save();
        bundle->CompletePendingTransfer();
        // Entries that are not loaded are what a save copies: let every object go, then read the
        // bundle back.
        ObjCacheMgr::Get()->UnloadAll();
        mBundle.GetObject();
        mPath = mFolder / "bench.bundle";
    }
    ~BundleBench()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }

    ResourceBundle* Bundle() const { return static_cast<ResourceBundle*>(mBundle.GetObject()); }

    std::filesystem::path mFolder;
    std::filesystem::path mPath;
    Ptr<ResourceConcreteLocation> mpLocation;
    HandleBase mBundle;
    std::vector<Symbol> mNames;
};

BundleBench& Bench()
{
    static BundleBench sBench;
    return sBench;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
    {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

void BM_BundleSave_Engine(benchmark::State& state)
{
    BundleBench& bench = Bench();
    const uint64_t bytes = std::filesystem::file_size(bench.mPath);
    for (auto _ : state)
    {
        if (!bench.mBundle.Save())
            state.SkipWithError("save failed");
        // A save is whole once its write has completed (at once without job workers).
        bench.Bundle()->CompletePendingTransfer();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BundleSave_Engine)->Unit(benchmark::kMillisecond);

// The same bytes saved by hand: a temporary file written and flushed, then renamed over the target;
// with syncFolder the folder is flushed after the rename too, as the engine's save does so that the
// rename itself survives a power cut.
void SaveByHand(benchmark::State& state, bool syncFolder)
{
    BundleBench& bench = Bench();
    const std::vector<uint8_t> bytes = FileBytes(bench.mPath);
    const std::string target = (bench.mFolder / "plain.bundle").string();
    const std::string temporary = target + ".tmp";
    for (auto _ : state)
    {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
            state.SkipWithError("write failed");
        if (!syncFolder)
            continue;
        const int folder = ::open(bench.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0)
            state.SkipWithError("folder flush failed");
        if (folder >= 0)
            ::close(folder);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_BundleSave_WriteFsyncRename(benchmark::State& state)
{
    SaveByHand(state, false);
}
BENCHMARK(BM_BundleSave_WriteFsyncRename)->Unit(benchmark::kMillisecond);

void BM_BundleSave_WriteFsyncRenameFsyncFolder(benchmark::State& state)
{
    SaveByHand(state, true);
}
BENCHMARK(BM_BundleSave_WriteFsyncRenameFsyncFolder)->Unit(benchmark::kMillisecond);

void BM_BundleReadEntries_Engine(benchmark::State& state)
{
    BundleBench& bench = Bench();
    std::vector<uint8_t> buffer(2 * kEntryText);
    uint64_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Symbol& name : bench.mNames)
        {
            Ptr<DataStream> stream =
                bench.Bundle()->GetLocation()->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
            const uint64_t size = stream ? stream->GetSize() : 0;
            if (size > buffer.size())
                buffer.resize(size);
            DataStreamOp op;
            op.mpBuffer = buffer.data();
            op.mSize = static_cast<uint32_t>(size);
            if (!stream || !stream->Read(op))
                state.SkipWithError("read failed");
            total += op.mProcessed;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_BundleReadEntries_Engine)->Unit(benchmark::kMicrosecond);

void BM_BundleReadEntries_Read(benchmark::State& state)
{
    BundleBench& bench = Bench();
    std::vector<uint8_t> buffer(std::filesystem::file_size(bench.mPath));
    for (auto _ : state)
    {
        const int fd = ::open(bench.mPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
            state.SkipWithError("read failed");
        if (fd >= 0)
            ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_BundleReadEntries_Read)->Unit(benchmark::kMicrosecond);
} // namespace
