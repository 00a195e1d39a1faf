// The legacy text object's layout: the line list of 10,000 characters of prose wrapped at 400 font
// units (the tests' F10 font), beside a greedy wrapper with the same break rule (a line breaks only
// before whitespace, when the next word would pass the width) that measures each word once. And
// 10,000 spaces then "x" through the page table, the line list and the block offset, whose word
// measures from every space of the run would, rescanned literally, step the run again each time:
// beside that literal rescan of the word measure alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/F10Font.h"
#include "text/LegacyTextLayout.h"

namespace
{
const Font& BenchFont()
{
    static const std::unique_ptr<Font> sFont = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        font->BuildGlyphTable();
        return font;
    }();
    return *sFont;
}

const std::string& Prose()
{
    static const std::string sText = [] {
        const std::string paragraph =
            "The rain had not stopped for three days, and the river below the old mill ran high and brown. "
            "Nobody in the village remembered a spring like it; the older ones said the last was before the "
            "war, when the bridge went and the baker's boy was found two miles downstream, alive and furious.\n";
        std::string text;
        while (text.size() + paragraph.size() <= 10000)
            text += paragraph;
        text.append(10000 - text.size(), 'a');
        return text;
    }();
    return sText;
}

LegacyTextLayout WrappingLayout(float width)
{
    LegacyTextLayout layout;
    layout.mFlags = LegacyTextFlags::kLeft | LegacyTextFlags::kWrap;
    layout.mWrapWidth = width;
    layout.mMaxLines = 0;
    return layout;
}

void BM_LegacyLayout_Engine(benchmark::State& state)
{
    const Font& font = BenchFont();
    const std::string& text = Prose();
    const LegacyTextLayout layout = WrappingLayout(400.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.LayoutLines(font, text, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LegacyLayout_Engine);

// Greedy: each word (with the whitespace before it) measured once; a line ends before the word
// that would pass the width, or at a newline.
void BM_LegacyLayout_GreedyWrapper(benchmark::State& state)
{
    const Font& font = BenchFont();
    const std::string& text = Prose();
    const float width = 400.0f;
    for (auto _ : state)
    {
        int32_t lines = 1;
        float x = 0.0f;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end)
        {
            float word = 0.0f;
            bool newline = false;
            while (p < end && (*p == ' ' || *p == '\t'))
                word += font.GetGlyph(static_cast<unsigned char>(*p++)).mXAdvance;
            if (p < end && (*p == '\n' || *p == '\r'))
            {
                ++p;
                newline = true;
            }
            while (p < end && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            {
                const char* q = p;
                word += font.GetGlyph(UTF8DecodeChecked(q, end)).mXAdvance;
                p = q;
            }
            if (newline || x + word > width)
            {
                ++lines;
                x = 0.0f;
            }
            x += word;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LegacyLayout_GreedyWrapper);

// bench goal: LegacyLayout GreedyWrapper <= 2

// The floor the line list's break rule sets: at every break opportunity the width of what follows
// is measured afresh from there (spaces, then the word) before the walk goes on over the same
// characters, so each character is decoded and looked up twice; here as a bare loop over bytes.
void BM_LegacyLayout_RescanFloor(benchmark::State& state)
{
    const Font& font = BenchFont();
    const std::string& text = Prose();
    const float width = 400.0f;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (auto _ : state)
    {
        int32_t lines = 1;
        float x = 0.0f;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end)
        {
            const char c = *p++;
            if (p < end && isSpace(*p))
            {
                float word = 0.0f;
                const char* q = p;
                while (q < end && *q == ' ')
                    word += font.GetGlyph(static_cast<unsigned char>(*q++)).mXAdvance;
                for (bool first = true; q < end && (first || !isSpace(*q)); first = false)
                    word += font.GetGlyph(static_cast<unsigned char>(*q++)).mXAdvance;
                if (word + x > width)
                {
                    while (p < end && *p == ' ')
                        ++p;
                    ++lines;
                    x = 0.0f;
                    continue;
                }
            }
            if (c == '\n')
            {
                ++lines;
                x = 0.0f;
            }
            else
                x += font.GetGlyph(static_cast<unsigned char>(c)).mXAdvance;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LegacyLayout_RescanFloor);

// bench goal: LegacyLayout RescanFloor <= 1.5 (floor)

const std::string& SpaceRun()
{
    static const std::string sText = std::string(10000, ' ') + "x";
    return sText;
}

void BM_LegacySpaceRun_Engine(benchmark::State& state)
{
    const Font& font = BenchFont();
    const std::string& text = SpaceRun();
    LegacyTextLayout layout = WrappingLayout(1.0e6f);
    for (auto _ : state)
    {
        layout.BuildPageTable(font, text);
        benchmark::DoNotOptimize(layout.LayoutLines(font, text, nullptr));
        benchmark::DoNotOptimize(layout.MeasureBlockOffset(font, text));
    }
}
BENCHMARK(BM_LegacySpaceRun_Engine)->Unit(benchmark::kMillisecond);

// The word measure from after every character of the run, each a fresh walk: what one of the three
// procedures would step without the remembered run.
void BM_LegacySpaceRun_LiteralRescan(benchmark::State& state)
{
    const Font& font = BenchFont();
    const std::string& text = SpaceRun();
    const float space = font.GetGlyph(32).mXAdvance;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t pos = 1; pos <= text.size(); ++pos)
        {
            float sum = 0.0f;
            uint32_t previous = 0;
            bool seen = false;
            for (size_t i = pos; i < text.size(); ++i)
            {
                const uint32_t c = static_cast<unsigned char>(text[i]);
                seen = seen || c != 32;
                if (seen && previous != 0 && LegacyCanBreakBetween(previous, c))
                    break;
                sum += c == 32 ? space : font.GetGlyph(c).mXAdvance;
                previous = c;
            }
            total += sum;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LegacySpaceRun_LiteralRescan)->Unit(benchmark::kMillisecond);

// bench goal: LegacySpaceRun LiteralRescan <= 0.1
} // namespace
