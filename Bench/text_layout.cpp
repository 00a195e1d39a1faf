// The markup layout beside a hand-written greedy wrapper doing the same work, in the same run.
//
// Text2Layout::Rebuild: 10,000 Latin characters (words of 2 to 9 letters between spaces, no tags)
// in a font of printable ASCII with advances of 5 to 11, wrapped at width 800, left aligned: the
// text parsed as markup, its words measured and broken at break opportunities, boxes built, lines
// measured and paged. Beside it a greedy wrapper over the same advances (the font's glyphs) and
// the same breaks (CanBreakBetween): it decodes nothing, makes no spans and measures each
// character once, copying each line's code points out as the layout's boxes hold them.
//
// The floor the layout's inputs and outputs set: the same text parsed as markup (ParseMarkup, the
// layout's input), the same greedy wrapping over the parsed elements, and one measured text box
// per line (TextInlineBox, the layout's output, which measures its characters again). The layout
// places the words inside one span of characters straight from the span's elements and hands each
// line's characters to its box in one run, with their advances, so its boxes need not measure them
// again; what it does beyond the floor is the general path at span ends, line breaks and words
// longer than a line, and the lines' and pages' bookkeeping.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchRandom.h"
#include "render/Font.h"
#include "resources/ObjCacheMgr.h"
#include "text/MarkupParser.h"
#include "text/Text2Layout.h"
#include "text/TextLineBreaks.h"
#include "text/TextStartUp.h"

namespace
{

constexpr float kLayoutBenchWidth = 800.0f;

void StartTextLayoutBench()
{
    static const bool sStarted = StartUpToText();
    (void)sStarted;
}

Handle<Font> LayoutBenchFont()
{
    static const Handle<Font> sFont = [] {
        auto* font = new Font();
        font->mName = String("bench_latin.font");
        font->mbUnicode = true;
        font->mHeight = 20.0f;
        font->mBase = 16.0f;
        for (uint32_t code = 32; code < 127; ++code)
        {
            Font::GlyphInfo glyph;
            glyph.mGlyph = TRect<float>{0.0f, 0.1f, 0.0f, 0.1f};
            glyph.mWidth = 10.0f;
            glyph.mHeight = 20.0f;
            glyph.mXAdvance = static_cast<float>(code % 7 + 5);
            font->mGlyphInfo[code] = glyph;
        }
        font->BuildGlyphTable(); // as reading a font does
        const ResourceAddress address{Symbol("bench_latin.font")};
        ObjCacheMgr::Get()->AddObject(address, font, GetMetaClassDescription<Font>());
        return Handle<Font>(address);
    }();
    return sFont;
}

const std::string& LayoutBenchText()
{
    static const std::string sText = [] {
        BenchRandom random(1117);
        std::string text;
        while (text.size() < 10000)
        {
            const int letters = 2 + static_cast<int>(random.Next(0.0f, 7.99f));
            for (int i = 0; i < letters; ++i)
                text.push_back(static_cast<char>('a' + static_cast<int>(random.Next(0.0f, 25.99f))));
            text.push_back(' ');
        }
        text.resize(10000);
        return text;
    }();
    return sText;
}

void BM_Text2LayoutRebuild_Engine(benchmark::State& state)
{
    StartTextLayoutBench();
    Text2Layout layout;
    layout.SetFont(LayoutBenchFont());
    layout.SetWidth(kLayoutBenchWidth);
    layout.SetAlignment(Text2Layout::eAlign_Left);
    layout.SetText(String(LayoutBenchText().c_str()));
    for (auto _ : state)
    {
        layout.Invalidate();
        layout.Rebuild();
        benchmark::DoNotOptimize(layout.mTotalChars);
    }
    state.counters["lines"] = static_cast<double>(layout.GetNumLines());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LayoutBenchText().size()));
}

struct LayoutBenchGreedyLine
{
    std::vector<uint32_t> mCodePoints;
    float mWidth = 0.0f;
};

void BM_Text2LayoutRebuild_GreedyWrapper(benchmark::State& state)
{
    StartTextLayoutBench();
    const Font& font = *LayoutBenchFont().GetObject();
    const std::string& text = LayoutBenchText();
    std::vector<LayoutBenchGreedyLine> lines;
    for (auto _ : state)
    {
        lines.clear();
        lines.emplace_back();
        size_t at = 0;
        while (at < text.size())
        {
            // The next word: up to and including the character after which a break is allowed.
            size_t end = at;
            float word = 0.0f;
            do
            {
                word += font.GetGlyph(static_cast<unsigned char>(text[end])).mXAdvance;
                ++end;
            } while (end < text.size() && !CanBreakBetween(static_cast<unsigned char>(text[end - 1]),
                                                           static_cast<unsigned char>(text[end])));
            LayoutBenchGreedyLine* line = &lines.back();
            if (line->mWidth + word >= kLayoutBenchWidth && line->mWidth > 0.0f)
            {
                lines.emplace_back();
                line = &lines.back();
                if (text[at] == ' ')
                {
                    word -= font.GetGlyph(' ').mXAdvance;
                    ++at;
                }
            }
            for (size_t i = at; i < end; ++i)
                line->mCodePoints.push_back(static_cast<unsigned char>(text[i]));
            line->mWidth += word;
            at = end;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// bench goal: Text2LayoutRebuild GreedyWrapper <= 2

void BM_Text2LayoutRebuild_ParseGreedyBoxes(benchmark::State& state)
{
    StartTextLayoutBench();
    TextStyle base;
    base.mhFont = LayoutBenchFont();
    const Font& font = *LayoutBenchFont().GetObject();
    const String text(LayoutBenchText().c_str());
    ElementSpanList spans;
    std::vector<Ptr<IInlineBox>> boxes;
    std::vector<uint32_t> line;
    for (auto _ : state)
    {
        spans.clear();
        boxes.clear();
        ParseMarkup(text, base, spans);
        line.clear();
        float lineWidth = 0.0f;
        for (const Ptr<IElementSpan>& span : spans)
        {
            const auto& elements = static_cast<const TextElementSpan&>(*span).mElements;
            size_t at = 0;
            while (at < elements.size())
            {
                size_t end = at;
                float word = 0.0f;
                do
                {
                    word += font.GetGlyph(elements[end].mCodePoint).mXAdvance * base.mGlyphScale * base.mKerning;
                    ++end;
                } while (end < elements.size() &&
                         !CanBreakBetween(elements[end - 1].mCodePoint, elements[end].mCodePoint));
                if (lineWidth + word >= kLayoutBenchWidth && lineWidth > 0.0f)
                {
                    boxes.push_back(Ptr<IInlineBox>(new TextInlineBox(std::move(line), span->GetStyle())));
                    line.clear();
                    lineWidth = 0.0f;
                    if (elements[at].mCodePoint == ' ')
                    {
                        word -= font.GetGlyph(' ').mXAdvance;
                        ++at;
                    }
                }
                for (size_t i = at; i < end; ++i)
                    line.push_back(elements[i].mCodePoint);
                lineWidth += word;
                at = end;
            }
        }
        if (!line.empty())
            boxes.push_back(Ptr<IInlineBox>(new TextInlineBox(std::move(line), base)));
        benchmark::DoNotOptimize(boxes.data());
    }
    state.counters["lines"] = static_cast<double>(boxes.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// bench goal: Text2LayoutRebuild ParseGreedyBoxes <= 1.5 (floor)

} // namespace

BENCHMARK(BM_Text2LayoutRebuild_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text2LayoutRebuild_GreedyWrapper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text2LayoutRebuild_ParseGreedyBoxes)->Unit(benchmark::kMicrosecond);
