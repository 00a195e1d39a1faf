// Splitting a web service's multi-document answer (1 MiB, 1,000 documents): the engine's document
// cache, which writes every document to its own resource "IN_<name>" of a "<Temp>/" folder and
// applies the manifest's results, beside a std::string_view::find loop making the same splits
// into strings, and beside the same loop writing each document to its own file with stdio (what
// one resource per document costs, whoever writes it).

#include "BenchScale.h"
#include "network/NetworkDocumentCache.h"
#include "network/NetworkStartUp.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr size_t kDocuments = 1000;
constexpr size_t kBodyBytes = 1u << 20;

struct DocumentsBenchWorld
{
    DocumentsBenchWorld()
    {
        StartUpToNetwork();
        const size_t documents = BenchSize(kDocuments) > 0 ? BenchSize(kDocuments) : 1;
        const size_t each = kBodyBytes / kDocuments - 40;
        std::vector<FakeServiceDocument> list;
        for (size_t i = 0; i < documents; ++i)
            list.push_back({"doc" + std::to_string(i), "\"" + std::string(each, 'a' + i % 26) + "\""});
        body = FakeWebServices::MultiDocumentBody("item-key-1", list);
        engineBody = String(body.c_str(), body.size());
    }

    std::string body;
    String engineBody;
    TempFolder folder{"documents_bench"};
    TestFolderLocation temp{folder.mPath, NetworkDocumentCache::kTempLocationName};
    TempFolder stdioFolder{"documents_bench_stdio"};
};

// Made once and never destroyed (its location must not outlive the engine's start-up); its folders'
// files go at exit.
DocumentsBenchWorld& DocumentsWorld()
{
    static DocumentsBenchWorld* world = [] {
        auto* made = new DocumentsBenchWorld;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(DocumentsWorld().folder.mPath, error);
            std::filesystem::remove_all(DocumentsWorld().stdioFolder.mPath, error);
        });
        return made;
    }();
    return *world;
}

// The parts of a body as the cache finds them: name and content after each key.
template <typename OnPart>
size_t SplitParts(std::string_view body, std::string_view key, OnPart onPart)
{
    size_t parts = 0;
    size_t p = 2;
    for (;;)
    {
        p += key.size();
        const size_t q = body.find('"', p);
        if (q == std::string_view::npos || q <= p)
            return parts;
        const size_t c = q + 2;
        const size_t n = body.find(key, c);
        const size_t end = n == std::string_view::npos ? body.size() - 1 : n - 2;
        if (end <= c)
            return parts;
        onPart(body.substr(p, q - p), body.substr(c, end - c));
        ++parts;
        if (n == std::string_view::npos)
            return parts;
        p = n;
    }
}

void BM_SplitDocuments1MiB_Engine(benchmark::State& state)
{
    DocumentsBenchWorld& world = DocumentsWorld();
    const String key("item-key-1");
    for (auto _ : state)
    {
        NetworkDocumentCache cache;
        String error;
        cache.ParseManifest(error, world.engineBody, key);
        if (!error.empty())
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cache.GetDocuments().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.body.size()));
}
BENCHMARK(BM_SplitDocuments1MiB_Engine)->Unit(benchmark::kMillisecond);

void BM_SplitDocuments1MiB_StringViewFind(benchmark::State& state)
{
    DocumentsBenchWorld& world = DocumentsWorld();
    std::vector<std::pair<std::string, std::string>> parts;
    for (auto _ : state)
    {
        parts.clear();
        SplitParts(world.body, "item-key-1",
                   [&parts](std::string_view name, std::string_view content) { parts.emplace_back(name, content); });
        benchmark::DoNotOptimize(parts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.body.size()));
}
BENCHMARK(BM_SplitDocuments1MiB_StringViewFind)->Unit(benchmark::kMillisecond);

void BM_SplitDocuments1MiB_StringViewFindStdioFiles(benchmark::State& state)
{
    DocumentsBenchWorld& world = DocumentsWorld();
    const std::string folder = world.stdioFolder.mPath.string() + "/IN_";
    for (auto _ : state)
    {
        SplitParts(world.body, "item-key-1", [&folder](std::string_view name, std::string_view content) {
            const std::string path = folder + std::string(name);
            if (FILE* file = std::fopen(path.c_str(), "wb"))
            {
                std::fwrite(content.data(), 1, content.size(), file);
                std::fclose(file);
            }
        });
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.body.size()));
}
BENCHMARK(BM_SplitDocuments1MiB_StringViewFindStdioFiles)->Unit(benchmark::kMillisecond);

} // namespace
