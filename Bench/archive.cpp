// Archives of 100,000 entries beside a stored zip of the same names and bytes (libzip): opening
// (the whole table loaded) beside zip_open, and random name lookups, hits and misses, beside
// zip_name_locate (its default, case-sensitive hashed search; archive lookups ignore case). Both
// read from memory, so only the formats' own work is measured. At 1,000,000 entries the engine's
// own figures: a version-4 table load, a version-2 load with its sort and name pages, a full name
// listing beside filling the same set the plain way (each name inserted as it is read, the names
// already in hand), and the table's bytes per entry.

#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/ResourcesStartUp.h"
#include "resources/archive/VHArchive2.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "support/ArchiveBuilder.h"

#include "BenchOrder.h"
#include "BenchScale.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const size_t kArchiveEntries = BenchSize(100000);
const size_t kMillion = BenchSize(1000000);
constexpr size_t kLookups = 4096;

void StartEngine()
{
    static bool started = StartUpToResources();
    (void)started;
}

std::string ArchiveNameOf(size_t i)
{
    return "world_" + std::to_string(i % 97) + "/resource_" + std::to_string(i) + ".prop";
}

std::vector<ArchiveMember> Members(size_t count, size_t bytesEach)
{
    std::vector<ArchiveMember> members(count);
    for (size_t i = 0; i < count; ++i)
        members[i] = {ArchiveNameOf(i), std::string(bytesEach, char('a' + i % 26))};
    return members;
}

struct ArchiveFixture
{
    std::vector<ArchiveMember> members = Members(kArchiveEntries, 16);
    std::vector<uint8_t> archive;
    std::vector<uint8_t> zipBytes;
    std::vector<std::string> hits;
    std::vector<std::string> misses;

    ArchiveFixture()
    {
        StartEngine();
        ArchiveLayout layout;
        archive = BuildArchive(members, layout);
        zipBytes = BuildStoredZip();
        for (uint32_t i : MakeRandomOrder(kLookups, kArchiveEntries))
        {
            hits.push_back(members[i].name);
            misses.push_back("world_" + std::to_string(i % 97) + "/absent_" + std::to_string(i) + ".prop");
        }
    }

    std::vector<uint8_t> BuildStoredZip() const
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_source_keep(target);
        zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
        for (const ArchiveMember& member : members)
        {
            zip_source_t* data = zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0);
            const zip_int64_t index = zip_file_add(zip, member.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        zip_close(zip);
        std::vector<uint8_t> bytes;
        zip_stat_t stat;
        if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0)
        {
            bytes.resize(stat.size);
            zip_source_read(target, bytes.data(), stat.size);
            zip_source_close(target);
        }
        zip_source_free(target);
        return bytes;
    }

    std::unique_ptr<VHArchive2> OpenArchive(std::vector<uint8_t>& bytes) const
    {
        return VHArchive2::Create(CreateNamedBufferStream(Symbol("bench.vharch"), bytes.data(), bytes.size()));
    }

    zip_t* OpenZip() const
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (zip == nullptr)
            zip_source_free(source);
        return zip;
    }
};

ArchiveFixture& GetArchiveFixture()
{
    static ArchiveFixture fixture;
    return fixture;
}

void BM_ArchiveOpen_Engine(benchmark::State& state)
{
    ArchiveFixture& f = GetArchiveFixture();
    for (auto _ : state)
    {
        std::unique_ptr<VHArchive2> reader = f.OpenArchive(f.archive);
        benchmark::DoNotOptimize(reader->IsTableLoaded());
    }
}
BENCHMARK(BM_ArchiveOpen_Engine)->Unit(benchmark::kMillisecond);

void BM_ArchiveOpen_Libzip(benchmark::State& state)
{
    ArchiveFixture& f = GetArchiveFixture();
    for (auto _ : state)
    {
        zip_t* zip = f.OpenZip();
        benchmark::DoNotOptimize(zip_get_num_entries(zip, 0));
        zip_discard(zip);
    }
}
BENCHMARK(BM_ArchiveOpen_Libzip)->Unit(benchmark::kMillisecond);

void ArchiveLookups(benchmark::State& state, const std::vector<std::string>& names, bool expected)
{
    ArchiveFixture& f = GetArchiveFixture();
    std::unique_ptr<VHArchive2> reader = f.OpenArchive(f.archive);
    size_t i = 0;
    for (auto _ : state)
    {
        const bool found = reader->HasEntry(Symbol(names[i].c_str()));
        if (found != expected)
            state.SkipWithError("wrong lookup answer");
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void ZipLookups(benchmark::State& state, const std::vector<std::string>& names, bool expected)
{
    ArchiveFixture& f = GetArchiveFixture();
    zip_t* zip = f.OpenZip();
    size_t i = 0;
    for (auto _ : state)
    {
        const bool found = zip_name_locate(zip, names[i].c_str(), 0) >= 0;
        if (found != expected)
            state.SkipWithError("wrong lookup answer");
        i = (i + 1) % names.size();
    }
    zip_discard(zip);
    state.SetItemsProcessed(state.iterations());
}

void BM_ArchiveLookupHit_Engine(benchmark::State& state)
{
    ArchiveLookups(state, GetArchiveFixture().hits, true);
}
void BM_ArchiveLookupHit_Libzip(benchmark::State& state)
{
    ZipLookups(state, GetArchiveFixture().hits, true);
}
void BM_ArchiveLookupMiss_Engine(benchmark::State& state)
{
    ArchiveLookups(state, GetArchiveFixture().misses, false);
}
void BM_ArchiveLookupMiss_Libzip(benchmark::State& state)
{
    ZipLookups(state, GetArchiveFixture().misses, false);
}
BENCHMARK(BM_ArchiveLookupHit_Engine);
BENCHMARK(BM_ArchiveLookupHit_Libzip);
BENCHMARK(BM_ArchiveLookupMiss_Engine);
BENCHMARK(BM_ArchiveLookupMiss_Libzip);

// One million entries without data bytes, in both layouts.
std::vector<uint8_t>& MillionArchive(int version)
{
    static std::vector<uint8_t> archives[2];
    std::vector<uint8_t>& bytes = archives[version == 2 ? 0 : 1];
    if (bytes.empty())
    {
        StartEngine();
        ArchiveLayout layout;
        layout.version = version;
        // Version 2 entries in name order, not CRC order: the reader sorts them.
        layout.keepMemberOrder = true;
        bytes = BuildArchive(Members(kMillion, 0), layout);
    }
    return bytes;
}

void MillionLoad(benchmark::State& state, int version)
{
    std::vector<uint8_t>& bytes = MillionArchive(version);
    uint64_t tableBytes = 0;
    for (auto _ : state)
    {
        std::unique_ptr<VHArchive2> reader =
            VHArchive2::Create(CreateNamedBufferStream(Symbol("million.vharch"), bytes.data(), bytes.size()));
        if (!reader->IsTableLoaded())
            state.SkipWithError("table not loaded");
        tableBytes = reader->GetTableBytes();
    }
    state.counters["table_bytes_per_entry"] = double(tableBytes) / double(kMillion);
}

void BM_ArchiveMillionLoadV4_Engine(benchmark::State& state)
{
    MillionLoad(state, 4);
}
void BM_ArchiveMillionLoadV2Sorted_Engine(benchmark::State& state)
{
    MillionLoad(state, 2);
}
BENCHMARK(BM_ArchiveMillionLoadV4_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveMillionLoadV2Sorted_Engine)->Unit(benchmark::kMillisecond);

void BM_ArchiveMillionListing_Engine(benchmark::State& state)
{
    std::vector<uint8_t>& bytes = MillionArchive(4);
    std::unique_ptr<VHArchive2> reader =
        VHArchive2::Create(CreateNamedBufferStream(Symbol("million.vharch"), bytes.data(), bytes.size()));
    for (auto _ : state)
    {
        auto names = std::make_unique<ResourceFileNameSet>();
        reader->ListArchiveNames(nullptr, names.get(), nullptr);
        if (names->size() != kMillion)
            state.SkipWithError("listing incomplete");
        // Freeing the million names is the caller's cost, not the listing's.
        state.PauseTiming();
        names.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveMillionListing_Engine)->Unit(benchmark::kMillisecond);

// The alternative: the million names, already read, inserted one by one in the archive's order.
void BM_ArchiveMillionListing_InsertEach(benchmark::State& state)
{
    const std::vector<ArchiveMember> members = Members(kMillion, 0);
    for (auto _ : state)
    {
        auto names = std::make_unique<ResourceFileNameSet>();
        for (const ArchiveMember& member : members)
            names->insert(String(member.name.data(), member.name.size()));
        if (names->size() != kMillion)
            state.SkipWithError("set incomplete");
        state.PauseTiming();
        names.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveMillionListing_InsertEach)->Unit(benchmark::kMillisecond);

} // namespace
