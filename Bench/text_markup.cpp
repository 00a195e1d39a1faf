// Markup text beside hand-written alternatives doing the same work, in the same run.
//
// ParseMarkup: 64 KiB of Latin text with a colour tag about every 40 characters, parsed into spans
// (each run's code points decoded into a span of its own with a copy of the style), beside a memchr
// loop that finds the same tags and copies the runs' bytes out. The engine decodes every code
// point and copies a style per run; the loop only moves bytes, so the ratio is the cost of the
// decoding and the spans.
//
// GetGlyph: lookups of the characters of a Latin text in a font of printable ASCII and Latin-1
// (its glyph table built, as a read font has it), beside the same glyphs in a std::unordered_map
// keyed by code.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRandom.h"
#include "render/Font.h"
#include "text/MarkupParser.h"
#include "text/TextStartUp.h"

namespace
{

void StartText()
{
    static const bool sStarted = StartUpToText();
    (void)sStarted;
}

// Words of 2 to 9 letters; a colour tag (on or back to the base) every ~40 characters.
const std::string& MarkupText()
{
    static const std::string sText = [] {
        BenchRandom random(117);
        std::string text;
        size_t sinceTag = 0;
        bool coloured = false;
        while (text.size() < 64 * 1024)
        {
            const int letters = 2 + static_cast<int>(random.Next(0.0f, 7.99f));
            for (int i = 0; i < letters; ++i)
                text.push_back(static_cast<char>('a' + static_cast<int>(random.Next(0.0f, 25.99f))));
            text.push_back(' ');
            sinceTag += static_cast<size_t>(letters) + 1;
            if (sinceTag >= 40)
            {
                text += coloured ? "^color:^" : "^color:red^";
                coloured = !coloured;
                sinceTag = 0;
            }
        }
        return text;
    }();
    return sText;
}

void BM_ParseMarkup_Engine(benchmark::State& state)
{
    StartText();
    const String text(MarkupText().c_str());
    const TextStyle base;
    ElementSpanList spans;
    for (auto _ : state)
    {
        spans.clear();
        ParseMarkup(text, base, spans);
        benchmark::DoNotOptimize(spans.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.length()));
}

void BM_ParseMarkup_MemchrLoop(benchmark::State& state)
{
    const std::string& text = MarkupText();
    std::vector<std::string> runs;
    for (auto _ : state)
    {
        runs.clear();
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end)
        {
            const char* tag = static_cast<const char*>(std::memchr(p, '^', static_cast<size_t>(end - p)));
            const char* runEnd = tag != nullptr ? tag : end;
            if (runEnd > p)
                runs.emplace_back(p, runEnd);
            if (tag == nullptr)
                break;
            const char* close = static_cast<const char*>(std::memchr(tag + 1, '^', static_cast<size_t>(end - tag - 1)));
            if (close == nullptr)
                break;
            p = close + 1;
        }
        benchmark::DoNotOptimize(runs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The element floor below is itself about 3 times this loop (259 us against 82 us for the 64 KiB
// on one core; 2.42 million instructions a parse against 0.80 million), so the goal of 3 lies below
// what the element layout allows; the parser's own cost is the ratio to that floor.
// bench goal: ParseMarkup MemchrLoop <= 3

// The floor the element layout sets: the same tag search, and for each run what the parser must
// make of it (a span with a copy of the style, one 16-byte element with its virtual operations per
// code point), without the parser's per-byte checks for escapes and multi-byte characters.
void BM_ParseMarkup_ElementLoop(benchmark::State& state)
{
    StartText();
    const std::string& text = MarkupText();
    const TextStyle base;
    ElementSpanList spans;
    for (auto _ : state)
    {
        spans.clear();
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end)
        {
            const char* tag = static_cast<const char*>(std::memchr(p, '^', static_cast<size_t>(end - p)));
            const char* runEnd = tag != nullptr ? tag : end;
            if (runEnd > p)
            {
                auto* span = new TextElementSpan(base);
                span->mElements.reserve(static_cast<size_t>(runEnd - p));
                for (const char* c = p; c < runEnd; ++c)
                    span->mElements.emplace_back(static_cast<unsigned char>(*c));
                spans.push_back(Ptr<IElementSpan>(span));
            }
            if (tag == nullptr)
                break;
            const char* close = static_cast<const char*>(std::memchr(tag + 1, '^', static_cast<size_t>(end - tag - 1)));
            if (close == nullptr)
                break;
            p = close + 1;
        }
        benchmark::DoNotOptimize(spans.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// bench goal: ParseMarkup ElementLoop <= 1.5 (floor)

Font& LatinFont()
{
    static Font sFont;
    static const bool sFilled = [] {
        auto add = [](uint32_t code) {
            Font::GlyphInfo glyph;
            glyph.mGlyph = TRect<float>{0.0f, 0.1f, 0.0f, 0.1f};
            glyph.mWidth = 10.0f;
            glyph.mHeight = 20.0f;
            glyph.mXAdvance = static_cast<float>(code % 7 + 5);
            sFont.mGlyphInfo[code] = glyph;
        };
        for (uint32_t code = 32; code < 127; ++code)
            add(code);
        for (uint32_t code = 160; code < 256; ++code)
            add(code);
        sFont.BuildGlyphTable(); // as reading a font does
        return true;
    }();
    (void)sFilled;
    return sFont;
}

const std::vector<uint32_t>& LatinCodes()
{
    static const std::vector<uint32_t> sCodes = [] {
        std::vector<uint32_t> codes;
        for (unsigned char c : MarkupText().substr(0, 4096))
            codes.push_back(c);
        for (size_t i = 0; i < codes.size(); i += 13)
            codes[i] = 0xE9; // an accented letter now and then
        return codes;
    }();
    return sCodes;
}

void BM_GetGlyph_Engine(benchmark::State& state)
{
    const Font& font = LatinFont();
    const std::vector<uint32_t>& codes = LatinCodes();
    for (auto _ : state)
    {
        float advance = 0.0f;
        for (uint32_t code : codes)
            advance += font.GetGlyph(code).mXAdvance;
        benchmark::DoNotOptimize(advance);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(codes.size()));
}

void BM_GetGlyph_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<uint32_t, Font::GlyphInfo> glyphs;
    for (const auto& [code, glyph] : LatinFont().mGlyphInfo)
        glyphs[code] = glyph;
    const Font::GlyphInfo missing;
    const std::vector<uint32_t>& codes = LatinCodes();
    for (auto _ : state)
    {
        float advance = 0.0f;
        for (uint32_t code : codes)
        {
            const auto found = glyphs.find(code);
            advance += (found != glyphs.end() ? found->second : missing).mXAdvance;
        }
        benchmark::DoNotOptimize(advance);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(codes.size()));
}

// bench goal: GetGlyph UnorderedMap <= 1.5

} // namespace

BENCHMARK(BM_ParseMarkup_Engine);
BENCHMARK(BM_ParseMarkup_MemchrLoop);
BENCHMARK(BM_ParseMarkup_ElementLoop);
BENCHMARK(BM_GetGlyph_Engine);
BENCHMARK(BM_GetGlyph_UnorderedMap);
