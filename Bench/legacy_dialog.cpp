// The legacy dialog resource ("dlg"): loading a generated resource of 2,000 lines (5 dialogs x 8
// branches x 10 items x 2 exchanges x 2.5 lines) beside one ten times larger; the load-time purge
// beside a hand-written pass that marks referenced keys in hash sets and removes the rest in the
// same order; the line report beside a hand-written loop doing the same extraction, stripping and
// joins.

#include <benchmark/benchmark.h>

#include <unordered_set>
#include <vector>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "language/TextAnnotations.h"

namespace
{
// Builds dialogs x 8 branches x 10 items x 2 exchanges, alternately 2 and 3 lines each; every
// tenth item of each branch is also left unreferenced (taken off its list) for the purge.
void BuildLegacyBenchResource(DialogResource& r, int32_t dialogs, bool orphans)
{
    StartUpToDialog();
    int32_t exchangeCount = 0;
    for (int32_t d = 0; d < dialogs; ++d)
    {
        DialogDialog* dialog = r.CreateDialog();
        for (int32_t b = 0; b < 8; ++b)
        {
            DialogBranch* branch = b == 0 ? dialog->GetStartBranch() : dialog->AddBranch();
            for (int32_t i = 0; i < 10; ++i)
            {
                DialogItem* item = branch->AddItem();
                for (int32_t e = 0; e < 2; ++e)
                {
                    DialogExchange* exchange = item->AddExchange();
                    const int32_t lines = (exchangeCount++ % 2 == 0) ? 2 : 3;
                    for (int32_t l = 0; l < lines; ++l)
                    {
                        DialogLine* line = exchange->AddLine();
                        line->mLangResProxy.mLangID = exchangeCount * 4 + l;
                        line->mLangResProxy.mCache.mPrefix = String("ANA");
                        line->mLangResProxy.mCache.mText = String("Hello [smiles] there {pause} friend");
                    }
                }
            }
            if (orphans)
                branch->mItems.mSize -= 1;
        }
    }
}

struct LegacyLoadFixture
{
    explicit LegacyLoadFixture(int32_t dialogs)
    {
        DialogResource r;
        BuildLegacyBenchResource(r, dialogs, false);
        mBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("bench.dlg", r);
        mLines = r.mResLines.size();
    }
    std::vector<uint8_t> mBytes;
    size_t mLines = 0;
};

void LoadLegacyResource(benchmark::State& state, const LegacyLoadFixture& f)
{
    for (auto _ : state)
    {
        DialogResource r;
        MetaStream stream;
        stream.Attach(CreateBufferStream(ResourceAddress(Symbol("bench_in.dlg"), ResourceAddress::eScheme_Memory),
                                         const_cast<uint8_t*>(f.mBytes.data()), f.mBytes.size()),
                      eMetaStreamMode_Read, MetaStreamParams());
        benchmark::DoNotOptimize(MetaSerializeObject(&stream, &r, GetMetaClassDescription<DialogResource>()));
        if (r.mResLines.size() != f.mLines)
            state.SkipWithError("the resource did not read whole");
    }
}

// The larger resource: ten times the lines.
void BM_LegacyDialogLoadScale_Engine(benchmark::State& state)
{
    static LegacyLoadFixture sLarge(static_cast<int32_t>(BenchSize(50)));
    LoadLegacyResource(state, sLarge);
}

void BM_LegacyDialogLoadScale_TenthSize(benchmark::State& state)
{
    static LegacyLoadFixture sSmall(static_cast<int32_t>(BenchSize(50) / 10 > 0 ? BenchSize(50) / 10 : 1));
    LoadLegacyResource(state, sSmall);
}

const DialogResource& OrphanedResource()
{
    static DialogResource sResource;
    static bool sBuilt = false;
    if (!sBuilt)
    {
        BuildLegacyBenchResource(sResource, 5, true);
        sBuilt = true;
    }
    return sResource;
}

void BM_LegacyDialogPurge_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        DialogResource r(OrphanedResource());
        state.ResumeTiming();
        r.PurgeUnreferenced();
        benchmark::DoNotOptimize(r.mResLines.size());
    }
}

template <class T>
void RemoveUnmarked(DialogResource& r, DialogResource::Store<T>& store, const std::unordered_set<int32_t>& marked)
{
    std::vector<int32_t> gone;
    for (const auto& entry : store)
        if (marked.count(entry.first) == 0)
            gone.push_back(entry.first);
    for (int32_t key : gone)
        r.RemoveRes<T>(key);
}

void MarkList(std::unordered_set<int32_t>& marked, const DArray<int>& list)
{
    for (int32_t i = 0; i < list.mSize; ++i)
        marked.insert(list[i]);
}

void BM_LegacyDialogPurge_HashSets(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        DialogResource r(OrphanedResource());
        state.ResumeTiming();
        std::unordered_set<int32_t> marked;
        MarkList(marked, r.mDialogs);
        RemoveUnmarked(r, r.mResDialogs, marked);
        marked.clear();
        for (auto& entry : r.mResDialogs)
            MarkList(marked, entry.second->mBranches);
        RemoveUnmarked(r, r.mResBranches, marked);
        marked.clear();
        MarkList(marked, r.mSoloItems);
        for (auto& entry : r.mResBranches)
        {
            MarkList(marked, entry.second->mItems);
            MarkList(marked, entry.second->mEnterItems);
            MarkList(marked, entry.second->mExitItems);
        }
        RemoveUnmarked(r, r.mResItems, marked);
        marked.clear();
        for (auto& entry : r.mResItems)
            MarkList(marked, entry.second->mExchanges);
        RemoveUnmarked(r, r.mResExchanges, marked);
        marked.clear();
        for (auto& entry : r.mResExchanges)
            for (int32_t i = 0; i < entry.second->mElems.mSize; ++i)
                if (entry.second->mElems[i].mType == DialogExchange::kElem_Line)
                    marked.insert(entry.second->mElems[i].mID);
        RemoveUnmarked(r, r.mResLines, marked);
        marked.clear();
        MarkList(marked, r.mTexts);
        RemoveUnmarked(r, r.mResTexts, marked);
        benchmark::DoNotOptimize(r.mResLines.size());
    }
}

DialogResource& ReportResource()
{
    static DialogResource sResource;
    static bool sBuilt = false;
    if (!sBuilt)
    {
        BuildLegacyBenchResource(sResource, 5, false);
        sResource.mResourceName = String("bench.dlg");
        sBuilt = true;
    }
    return sResource;
}

LineReportOptions BenchReportOptions()
{
    LineReportOptions options;
    options.mbStripAnnotations = true;
    options.mbListAnnotations = true;
    return options;
}

void BM_LegacyDialogLineReport_Engine(benchmark::State& state)
{
    DialogResource& r = ReportResource();
    const LineReportOptions options = BenchReportOptions();
    for (auto _ : state)
    {
        DCArray<String> rows;
        r.BuildLineReport(rows, options);
        benchmark::DoNotOptimize(rows.GetSize());
    }
}

// The same rows by a loop over the line store: remarks listed and stripped, commands left as they
// are (none of the bench texts' commands is an act or look command), fields joined by tabs.
void BM_LegacyDialogLineReport_HandLoop(benchmark::State& state)
{
    DialogResource& r = ReportResource();
    for (auto _ : state)
    {
        DCArray<String> rows;
        int32_t number = 10;
        for (auto& entry : r.mResLines)
        {
            LanguageResourceProxy& proxy = entry.second->mLangResProxy;
            const String& text = proxy.GetText(true);
            DCArray<String> spans;
            DCArray<Range> ranges;
            ExtractDelimitedText(text, spans, "[", "]");
            FindDelimitedRanges(text, ranges, "[", "]");
            String stripped;
            size_t from = 0;
            for (int32_t i = 0; i < ranges.GetSize(); ++i)
            {
                stripped.append(text.c_str() + from, static_cast<size_t>(ranges[i].min) - from);
                from = static_cast<size_t>(ranges[i].max) + 1;
            }
            stripped.append(text.c_str() + from, text.length() - from);
            DCArray<String> commands;
            FindDelimitedRanges(stripped, ranges, "{", "}");
            ExtractDelimitedText(stripped, commands, "{", "}");
            String row(proxy.mLangID);
            row += "\t";
            row += r.mResourceName;
            row += "\t";
            row += proxy.GetPrefix(false);
            row += "\t";
            row += stripped;
            row += "\t";
            row += String::Format("%06d", number);
            row += "\tfalse\t";
            for (int32_t i = 0; i < spans.GetSize(); ++i)
            {
                if (i > 0)
                    row += ", ";
                row += "[";
                row += spans[i];
                row += "]";
            }
            rows.Push(row);
            number += 10;
        }
        benchmark::DoNotOptimize(rows.GetSize());
    }
}
} // namespace

BENCHMARK(BM_LegacyDialogLoadScale_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyDialogLoadScale_TenthSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyDialogPurge_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogPurge_HashSets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogLineReport_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyDialogLineReport_HandLoop)->Unit(benchmark::kMicrosecond);
