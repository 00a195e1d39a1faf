// JSON meta stream throughput on a large object graph (an array of described records, each with
// numbers, a text, a 64-bit key and a small array): writing (serialise and print) and reading
// (parse and deserialise), beside RapidJSON writing and parsing the very same document.

#include "BenchSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream_JSON.h"

#include <benchmark/benchmark.h>

#include "BenchScale.h"
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
struct JsonBenchRecord
{
    int32_t mId = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    String mName;
    bool mbVisible = false;
    uint64_t mKey = 0;
    DCArray<int32_t> mValues;
};

struct JsonBenchGraph
{
    int32_t mVersion = 0;
    DCArray<JsonBenchRecord> mRecords;
};
} // namespace

template <>
struct MetaTypeDescriber<JsonBenchRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription m[8];
        BeginDescription<JsonBenchRecord>(d, "JsonBenchRecord");
        AddMemberRows(d, m,
                      {{"mId", offsetof(JsonBenchRecord, mId), &GetMetaClassDescription<int32_t>},
                       {"mX", offsetof(JsonBenchRecord, mX), &GetMetaClassDescription<float>},
                       {"mY", offsetof(JsonBenchRecord, mY), &GetMetaClassDescription<float>},
                       {"mZ", offsetof(JsonBenchRecord, mZ), &GetMetaClassDescription<float>},
                       {"mName", offsetof(JsonBenchRecord, mName), &GetMetaClassDescription<String>},
                       {"mbVisible", offsetof(JsonBenchRecord, mbVisible), &GetMetaClassDescription<bool>},
                       {"mKey", offsetof(JsonBenchRecord, mKey), &GetMetaClassDescription<uint64_t>},
                       {"mValues", offsetof(JsonBenchRecord, mValues), &GetMetaClassDescription<DCArray<int32_t>>}});
    }
};

template <>
struct MetaTypeDescriber<JsonBenchGraph>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription m[2];
        BeginDescription<JsonBenchGraph>(d, "JsonBenchGraph");
        AddMemberRows(
            d, m,
            {{"mVersion", offsetof(JsonBenchGraph, mVersion), &GetMetaClassDescription<int32_t>},
             {"mRecords", offsetof(JsonBenchGraph, mRecords), &GetMetaClassDescription<DCArray<JsonBenchRecord>>}});
    }
};

namespace
{
const int32_t kJsonMetaStreamRecords = static_cast<int32_t>(BenchSize(20000));

void SetupJsonMetaStream()
{
    static bool done = [] {
        StartMetaStreamBench();
        RegisterContainerSerialize<DCArray<int32_t>>();
        RegisterContainerSerialize<DCArray<JsonBenchRecord>>();
        return true;
    }();
    (void)done;
}

JsonBenchGraph& Graph()
{
    static JsonBenchGraph graph = [] {
        JsonBenchGraph g;
        g.mVersion = 3;
        for (int32_t i = 0; i < kJsonMetaStreamRecords; ++i)
        {
            JsonBenchRecord* r = g.mRecords.AddDefault();
            r->mId = i;
            r->mX = static_cast<float>(i) * 0.5f;
            r->mY = static_cast<float>(i % 97) * 1.25f;
            r->mZ = -static_cast<float>(i) / 3.0f;
            r->mName = String(("record_" + std::to_string(i)).c_str());
            r->mbVisible = (i & 1) != 0;
            r->mKey = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
            for (int32_t k = 0; k < 4; ++k)
                r->mValues.Push(i * 4 + k);
        }
        return g;
    }();
    return graph;
}

Ptr<DataStream> NewJsonMetaStreamTarget()
{
    return CreateMemoryStream(ResourceAddress(Symbol("bench.json"), ResourceAddress::eScheme_Memory), nullptr);
}

const std::string& Text()
{
    static std::string text = [] {
        SetupJsonMetaStream();
        Ptr<DataStream> target = NewJsonMetaStreamTarget();
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        MetaSerializeObject(&stream, &Graph(), GetMetaClassDescription<JsonBenchGraph>());
        stream.Close();
        return ReadWholeStream<std::string>(target);
    }();
    return text;
}

// The document copied to a fixed offset within a page. Where the text lies within its page changes
// RapidJSON's parse time by up to a fifth, so each read is measured at several offsets, the same for
// both parsers, instead of wherever the heap happened to put the text in that build.
std::string_view PlacedText(int64_t offset)
{
    static std::map<int64_t, std::unique_ptr<char, decltype(&std::free)>> copies;
    const std::string& text = Text();
    auto it = copies.find(offset);
    if (it == copies.end())
    {
        const size_t size = (static_cast<size_t>(offset) + text.size() + 1 + 4095) & ~size_t{4095};
        char* block = static_cast<char*>(std::aligned_alloc(4096, size));
        std::memcpy(block + offset, text.c_str(), text.size() + 1);
        it = copies.emplace(offset, std::unique_ptr<char, decltype(&std::free)>(block, &std::free)).first;
    }
    return std::string_view(it->second.get() + offset, text.size());
}

void TextOffsets(benchmark::internal::Benchmark* b)
{
    for (const int64_t offset : {0, 1024, 2048, 3072})
        b->Arg(offset);
}

void BM_JsonWrite_Engine(benchmark::State& state)
{
    SetupJsonMetaStream();
    JsonBenchGraph& graph = Graph();
    // The first document of a run also faults in the heap's pages: measured apart from the rest.
    benchmark::DoNotOptimize(Text().size());
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        Ptr<DataStream> target = NewJsonMetaStreamTarget();
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        MetaSerializeObject(&stream, &graph, GetMetaClassDescription<JsonBenchGraph>());
        bytes += stream.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_JsonRead_Engine(benchmark::State& state)
{
    SetupJsonMetaStream();
    const std::string_view text = PlacedText(state.range(0));
    for (auto _ : state)
    {
        Ptr<DataStream> source =
            CreateBufferStream(ResourceAddress(Symbol("bench.json"), ResourceAddress::eScheme_Memory),
                               const_cast<char*>(text.data()), text.size());
        MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
        JsonBenchGraph graph;
        if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) ||
            MetaSerializeObject(&stream, &graph, GetMetaClassDescription<JsonBenchGraph>()) != 1 ||
            graph.mRecords.mSize != kJsonMetaStreamRecords)
        {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(graph.mRecords.mpStorage);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead_Engine)->Apply(TextOffsets)->Unit(benchmark::kMillisecond);

// RapidJSON printing the same document from its DOM.
void BM_JsonWrite_RapidJSON(benchmark::State& state)
{
    const std::string& text = Text();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        bytes += buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite_RapidJSON)->Unit(benchmark::kMillisecond);

// RapidJSON parsing the same document into its DOM.
void BM_JsonRead_RapidJSON(benchmark::State& state)
{
    const std::string_view text = PlacedText(state.range(0));
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        if (document.HasParseError())
        {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(&document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead_RapidJSON)->Apply(TextOffsets)->Unit(benchmark::kMillisecond);
} // namespace
