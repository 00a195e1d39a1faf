// Reading a generated 10,000-node dialog from its bytes beside the member-wise serialiser alone on
// the same objects: the same records read into new objects of the stored classes, held in a list
// made for each read as the dialog's node list is, without the dialog's id tables, derivation and
// count checks or the chain-cycle test.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "DlgBenchSupport.h"
#include "dlg/DlgSerializeSupport.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
struct DlgReadFixture
{
    DlgReadFixture()
    {
        Dlg dialog;
        BuildDlgBenchDialog(dialog, BenchSize(10000));
        mBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("bench.dlog", dialog);
        mNodes = dialog.GetNumNodes();
    }

    Ptr<DataStream> Source() const
    {
        return CreateBufferStream(ResourceAddress(Symbol("bench_in.dlog"), ResourceAddress::eScheme_Memory),
                                  const_cast<uint8_t*>(mBytes.data()), mBytes.size());
    }

    std::vector<uint8_t> mBytes;
    int32_t mNodes = 0;
};

DlgReadFixture& ReadDlgFixture()
{
    static DlgReadFixture sFixture;
    return sFixture;
}

// One read of either side, kept out of line so that an instruction count sees one read alone.
[[gnu::noinline]] void EngineDlgRead(const DlgReadFixture& f, benchmark::State& state)
{
    Dlg dialog;
    MetaStream stream;
    stream.Attach(f.Source(), eMetaStreamMode_Read, MetaStreamParams());
    benchmark::DoNotOptimize(MetaSerializeObject(&stream, &dialog, GetMetaClassDescription<Dlg>()));
    if (dialog.GetNumNodes() != f.mNodes)
        state.SkipWithError("the dialog did not read whole");
}

void BM_DlgRead_Engine(benchmark::State& state)
{
    const DlgReadFixture& f = ReadDlgFixture();
    for (auto _ : state)
        EngineDlgRead(f, state);
}

[[gnu::noinline]] void MemberWiseDlgRead(const DlgReadFixture& f, benchmark::State& state)
{
    Dlg members;
    MetaStream stream;
    stream.Attach(f.Source(), eMetaStreamMode_Read, MetaStreamParams());
    MetaOperation_SerializeDefault(&members, GetMetaClassDescription<Dlg>(), nullptr, &stream);
    int32_t folders = 0;
    stream.SerializeInt32(&folders);
    std::vector<DlgFolder> folderObjects(static_cast<size_t>(folders));
    for (DlgFolder& folder : folderObjects)
        SerializeDescribedObject(stream, GetMetaClassDescription<DlgFolder>(), &folder);
    int32_t nodes = 0;
    stream.SerializeInt32(&nodes);
    // The records' list is made for each read, as a dialog's node list is.
    std::vector<std::pair<MetaClassDescription*, void*>> objects;
    objects.reserve(static_cast<size_t>(nodes));
    for (int32_t i = 0; i < nodes; ++i)
    {
        Symbol className;
        stream.SerializeSymbol(&className);
        MetaClassDescription* type = FindMetaClassDescription(className);
        void* node = type->New();
        SerializeDescribedObject(stream, type, node);
        objects.emplace_back(type, node);
    }
    // The second pass, as the engine's read runs it.
    MetaOperation_SerializeCompleteDefault(&members, GetMetaClassDescription<Dlg>(), nullptr, &stream);
    for (DlgFolder& folder : folderObjects)
        SerializeCompleteDescribedObject(stream, GetMetaClassDescription<DlgFolder>(), &folder);
    for (auto& [type, node] : objects)
        SerializeCompleteDescribedObject(stream, type, node);
    if (static_cast<int32_t>(objects.size()) != f.mNodes)
        state.SkipWithError("the records did not read whole");
    for (auto& [type, node] : objects)
        type->Delete(node);
}

void BM_DlgRead_MemberWise(benchmark::State& state)
{
    const DlgReadFixture& f = ReadDlgFixture();
    for (auto _ : state)
        MemberWiseDlgRead(f, state);
}
} // namespace

BENCHMARK(BM_DlgRead_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DlgRead_MemberWise)->Unit(benchmark::kMillisecond);
