// Binary meta stream throughput: a DCArray<Vector3>, a DCArray<float> and a DCArray<unsigned short>
// of 1M elements beside memcpy of the same bytes, and an array of small described records beside a
// hand-written field-by-field writer and reader.

#include "streams/MetaStream.h"
#include "BenchSupport.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <benchmark/benchmark.h>

#include "BenchScale.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
struct BenchRecord
{
    int32_t mId = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    String mName;
    bool mbVisible = false;
    uint64_t mKey = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<BenchRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[7];
        BeginDescription<BenchRecord>(d, "BenchRecord");
        AddMemberRows(d, sMembers,
                      {{"mId", offsetof(BenchRecord, mId), &GetMetaClassDescription<int>},
                       {"mX", offsetof(BenchRecord, mX), &GetMetaClassDescription<float>},
                       {"mY", offsetof(BenchRecord, mY), &GetMetaClassDescription<float>},
                       {"mZ", offsetof(BenchRecord, mZ), &GetMetaClassDescription<float>},
                       {"mName", offsetof(BenchRecord, mName), &GetMetaClassDescription<String>},
                       {"mbVisible", offsetof(BenchRecord, mbVisible), &GetMetaClassDescription<bool>},
                       {"mKey", offsetof(BenchRecord, mKey), &GetMetaClassDescription<uint64_t>}});
    }
};

namespace
{
const int32_t kPoints = static_cast<int32_t>(BenchSize(1 << 20));
const int32_t kMetastreamRecords = static_cast<int32_t>(BenchSize(100000));

void SetupMetastream()
{
    static bool done = [] {
        StartMetaStreamBench();
        RegisterContainerSerialize<DCArray<Vector3>>();
        RegisterContainerSerialize<DCArray<float>>();
        RegisterContainerSerialize<DCArray<unsigned short>>();
        RegisterContainerSerialize<DCArray<BenchRecord>>();
        return true;
    }();
    (void)done;
}

Ptr<DataStream> NewMetastreamTarget()
{
    return CreateMemoryStream(ResourceAddress(Symbol("bench.bin"), ResourceAddress::eScheme_Memory), 0x100000, nullptr);
}

template <class T>
std::vector<uint8_t> WriteAll(T& object)
{
    Ptr<DataStream> target = NewMetastreamTarget();
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    stream.Close();
    return ReadWholeStream<std::vector<uint8_t>>(target);
}

// One whole object written per iteration into a new memory stream.
template <class T>
void MeasureMetaStreamWrite(benchmark::State& state, T& object)
{
    SetupMetastream();
    uint64_t written = 0;
    for (auto _ : state)
    {
        Ptr<DataStream> target = NewMetastreamTarget();
        MetaStream stream;
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
        written = stream.Close();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}

// The stored form of `object` (a DCArray) read back into a new array per iteration.
template <class T>
void MeasureMetaStreamRead(benchmark::State& state, T& object)
{
    SetupMetastream();
    std::vector<uint8_t> bytes = WriteAll(object);
    for (auto _ : state)
    {
        Ptr<DataStream> source = CreateBufferStream(ResourceAddress(), bytes.data(), bytes.size());
        MetaStream stream;
        stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams());
        T back;
        MetaSerializeObject(&stream, &back, GetMetaClassDescription<T>());
        benchmark::DoNotOptimize(back.mpStorage);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

DCArray<Vector3>& Points()
{
    static DCArray<Vector3> sPoints = [] {
        DCArray<Vector3> points;
        for (int32_t i = 0; i < kPoints; ++i)
            points.Push(Vector3{static_cast<float>(i), 1.0f, -static_cast<float>(i)});
        return points;
    }();
    return sPoints;
}

DCArray<BenchRecord>& Records()
{
    static DCArray<BenchRecord> sRecords = [] {
        DCArray<BenchRecord> records;
        for (int32_t i = 0; i < kMetastreamRecords; ++i)
        {
            BenchRecord r;
            r.mId = i;
            r.mX = static_cast<float>(i);
            r.mY = 2.0f;
            r.mZ = 3.0f;
            r.mName = "record_name";
            r.mbVisible = (i & 1) != 0;
            r.mKey = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
            records.Push(r);
        }
        return records;
    }();
    return sRecords;
}

// 1M plain numbers, a different value at each index.
template <class T>
DCArray<T>& Numbers()
{
    static DCArray<T> sNumbers = [] {
        DCArray<T> numbers;
        for (int32_t i = 0; i < kPoints; ++i)
            numbers.Push(static_cast<T>(i * 7 + 3));
        return numbers;
    }();
    return sNumbers;
}

// The elements' bytes copied once per iteration: the bound the stream write is measured against.
template <class T>
void MeasureMemcpy(benchmark::State& state, const DCArray<T>& array)
{
    SetupMetastream();
    const size_t bytes = sizeof(T) * static_cast<size_t>(array.mSize);
    std::vector<uint8_t> dest(bytes);
    for (auto _ : state)
    {
        std::memcpy(dest.data(), array.mpStorage, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// --- DCArray<Vector3> ------------------------------------------------------------------------------

void BM_Vector3ArrayWrite_Memcpy(benchmark::State& state)
{
    MeasureMemcpy(state, Points());
}
BENCHMARK(BM_Vector3ArrayWrite_Memcpy)->Unit(benchmark::kMillisecond);

void BM_Vector3ArrayWrite_Engine(benchmark::State& state)
{
    MeasureMetaStreamWrite(state, Points());
}
BENCHMARK(BM_Vector3ArrayWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_Vector3ArrayRead_Engine(benchmark::State& state)
{
    MeasureMetaStreamRead(state, Points());
}
BENCHMARK(BM_Vector3ArrayRead_Engine)->Unit(benchmark::kMillisecond);

// --- DCArray<float> and DCArray<unsigned short> ------------------------------------------------------

void BM_FloatArrayWrite_Memcpy(benchmark::State& state)
{
    MeasureMemcpy(state, Numbers<float>());
}
BENCHMARK(BM_FloatArrayWrite_Memcpy)->Unit(benchmark::kMillisecond);

void BM_FloatArrayWrite_Engine(benchmark::State& state)
{
    MeasureMetaStreamWrite(state, Numbers<float>());
}
BENCHMARK(BM_FloatArrayWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_FloatArrayRead_Engine(benchmark::State& state)
{
    MeasureMetaStreamRead(state, Numbers<float>());
}
BENCHMARK(BM_FloatArrayRead_Engine)->Unit(benchmark::kMillisecond);

void BM_UShortArrayWrite_Memcpy(benchmark::State& state)
{
    MeasureMemcpy(state, Numbers<unsigned short>());
}
BENCHMARK(BM_UShortArrayWrite_Memcpy)->Unit(benchmark::kMillisecond);

void BM_UShortArrayWrite_Engine(benchmark::State& state)
{
    MeasureMetaStreamWrite(state, Numbers<unsigned short>());
}
BENCHMARK(BM_UShortArrayWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_UShortArrayRead_Engine(benchmark::State& state)
{
    MeasureMetaStreamRead(state, Numbers<unsigned short>());
}
BENCHMARK(BM_UShortArrayRead_Engine)->Unit(benchmark::kMillisecond);

// --- Small described records -----------------------------------------------------------------------

// The alternative: the same fields appended one by one to a byte vector, no description involved.
void HandWrite(std::vector<uint8_t>& out, const DCArray<BenchRecord>& records)
{
    out.clear();
    out.reserve(static_cast<size_t>(records.mSize) * 48 + 4);
    auto put = [&out](const void* p, size_t n) {
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    };
    const int32_t count = records.mSize;
    put(&count, 4);
    for (int32_t i = 0; i < count; ++i)
    {
        const BenchRecord& r = records[i];
        put(&r.mId, 4);
        put(&r.mX, 4);
        put(&r.mY, 4);
        put(&r.mZ, 4);
        const uint32_t length = static_cast<uint32_t>(r.mName.length());
        put(&length, 4);
        put(r.mName.c_str(), length);
        const uint8_t visible = r.mbVisible ? '1' : '0';
        put(&visible, 1);
        put(&r.mKey, 8);
    }
}

void HandRead(const std::vector<uint8_t>& in, DCArray<BenchRecord>& records)
{
    size_t at = 0;
    auto get = [&](void* p, size_t n) {
        std::memcpy(p, in.data() + at, n);
        at += n;
    };
    int32_t count = 0;
    get(&count, 4);
    for (int32_t i = 0; i < count; ++i)
    {
        BenchRecord* r = records.AddDefault();
        get(&r->mId, 4);
        get(&r->mX, 4);
        get(&r->mY, 4);
        get(&r->mZ, 4);
        uint32_t length = 0;
        get(&length, 4);
        r->mName.assign(reinterpret_cast<const char*>(in.data() + at), length);
        at += length;
        uint8_t visible = 0;
        get(&visible, 1);
        r->mbVisible = visible == '1';
        get(&r->mKey, 8);
    }
}

void BM_RecordsWrite_HandWritten(benchmark::State& state)
{
    SetupMetastream();
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        HandWrite(out, Records());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_RecordsWrite_HandWritten)->Unit(benchmark::kMillisecond);

void BM_RecordsRead_HandWritten(benchmark::State& state)
{
    SetupMetastream();
    std::vector<uint8_t> in;
    HandWrite(in, Records());
    for (auto _ : state)
    {
        DCArray<BenchRecord> back;
        HandRead(in, back);
        benchmark::DoNotOptimize(back.mpStorage);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_RecordsRead_HandWritten)->Unit(benchmark::kMillisecond);

void BM_RecordsWrite_Engine(benchmark::State& state)
{
    MeasureMetaStreamWrite(state, Records());
}
BENCHMARK(BM_RecordsWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_RecordsRead_Engine(benchmark::State& state)
{
    MeasureMetaStreamRead(state, Records());
}
BENCHMARK(BM_RecordsRead_Engine)->Unit(benchmark::kMillisecond);
} // namespace
