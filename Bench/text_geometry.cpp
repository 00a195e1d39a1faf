// The markup text's page geometry beside a hand loop writing the same vertices, in the same run.
//
// BuildGeometry: 5,000 Latin characters (words of 2 to 9 letters between spaces) in the tests' F10
// font, laid out once at width 800, left aligned, with a drop shadow: every glyph gives a shadow
// quad and a main quad, sorted by texture into the quad batch pair, written as 24-byte vertices
// with their batch records and per-character texture tables, the group's extents and background.
// Beside it a hand loop over the same laid-out lines: each glyph of each text box looked up and
// its shadow and main quads written straight into two preallocated vertex arrays (the shadow's
// first, as the geometry orders them), with the same positions, texture coordinates and colours.
//
// The floor the quad batch pair sets: the same boxes emitting into one pair (which keeps every
// quad, sorted by texture, until it writes them) and the pair writing its vertices and batch
// records, with no chunks, extents or background. What the geometry does beyond it is its own.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchRandom.h"
#include "support/F10Font.h"
#include "text/InlineBox.h"
#include "text/Text2Geometry.h"
#include "text/Text2Layout.h"
#include "text/TextStartUp.h"

namespace
{

void StartTextGeometryBench()
{
    static const bool sStarted = StartUpToText();
    (void)sStarted;
}

Handle<Font> GeometryBenchFont()
{
    static const Handle<Font> sFont = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        font->BuildGlyphTable(); // as reading a font does
        return CacheFont(std::move(font), "bench_geometry_F10.font");
    }();
    return sFont;
}

const std::string& GeometryBenchText()
{
    static const std::string sText = [] {
        BenchRandom random(2112);
        std::string text;
        while (text.size() < 5000)
        {
            const int letters = 2 + static_cast<int>(random.Next(0.0f, 7.99f));
            for (int i = 0; i < letters; ++i)
                text.push_back(static_cast<char>('a' + static_cast<int>(random.Next(0.0f, 25.99f))));
            text.push_back(' ');
        }
        text.resize(5000);
        return text;
    }();
    return sText;
}

Text2Layout& GeometryBenchLayout()
{
    static Text2Layout sLayout = [] {
        Text2Layout layout;
        layout.SetFont(GeometryBenchFont());
        layout.SetWidth(800.0f);
        layout.SetAlignment(Text2Layout::eAlign_Left);
        layout.SetShadowHeight(2.0f);
        layout.SetText(String(GeometryBenchText().c_str()));
        layout.Rebuild();
        return layout;
    }();
    return sLayout;
}

void BM_BuildGeometry_Engine(benchmark::State& state)
{
    StartTextGeometryBench();
    Text2Layout& layout = GeometryBenchLayout();
    Text2GeometrySettings settings;
    settings.mFlags = Text2GeometryFlags::kLeft | Text2GeometryFlags::kTop;
    int32_t vertices = 0;
    for (auto _ : state)
    {
        const std::unique_ptr<TextGeometryGroup> group = BuildGeometry(layout, settings);
        vertices = group->mGeometries.empty() ? 0 : group->mGeometries[0]->mVerticesWritten;
        benchmark::DoNotOptimize(group.get());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * layout.mTotalChars);
}
BENCHMARK(BM_BuildGeometry_Engine)->Unit(benchmark::kMicrosecond);

void WriteHandQuad(TextVertex* out, const Font::GlyphInfo& g, float fontHeight, float x, float y,
                   const uint8_t (&color)[4])
{
    const float top = y + fontHeight - g.mYOffset;
    const float bottom = top - g.mHeight;
    const float left = x + g.mXOffset;
    const float right = left + g.mWidth;
    const float corners[4][4] = {{left, top, g.mGlyph.left, g.mGlyph.top},
                                 {left, bottom, g.mGlyph.left, g.mGlyph.bottom},
                                 {right, bottom, g.mGlyph.right, g.mGlyph.bottom},
                                 {right, top, g.mGlyph.right, g.mGlyph.top}};
    for (int i = 0; i < 4; ++i)
    {
        TextVertex& v = out[i];
        v.mX = corners[i][0];
        v.mY = corners[i][1];
        v.mZ = 0.0f;
        v.mU = corners[i][2];
        v.mV = corners[i][3];
        for (int c = 0; c < 4; ++c)
            v.mColor[c] = color[c];
    }
}

void BM_BuildGeometry_HandLoop(benchmark::State& state)
{
    StartTextGeometryBench();
    Text2Layout& layout = GeometryBenchLayout();
    const Font& font = *GeometryBenchFont().GetObject();
    const Text2Page& page = *layout.GetPage(0);
    const float shadow = layout.mShadowHeight;
    uint8_t white[4];
    uint8_t black[4];
    PackTextColor(layout.mColor, white);
    PackTextColor(layout.mShadowColor, black);
    int32_t vertices = 0;
    for (auto _ : state)
    {
        // A fresh buffer each time, as the geometry's chunk takes one of its own.
        std::vector<TextVertex> out(static_cast<size_t>(page.mCharCount) * 8);
        TextVertex* shadowAt = out.data();
        TextVertex* mainAt = out.data() + static_cast<size_t>(page.mCharCount) * 4;
        TextVertex* const mainStart = mainAt;
        float y = 0.0f;
        for (const Text2Line& line : page.mLines)
        {
            y -= line.mHeight;
            float x = 0.0f;
            const float bottom = y + line.mDepth;
            for (const Ptr<IInlineBox>& box : line.mBoxes)
            {
                const auto* text = dynamic_cast<const TextInlineBox*>(box.operator->());
                if (text == nullptr)
                    continue;
                for (uint32_t code : text->GetCodePoints())
                {
                    const Font::GlyphInfo& glyph = font.GetGlyph(code);
                    if (code != ' ')
                    {
                        WriteHandQuad(shadowAt, glyph, font.mHeight, x + shadow, bottom - shadow, black);
                        WriteHandQuad(mainAt, glyph, font.mHeight, x, bottom, white);
                        shadowAt += 4;
                        mainAt += 4;
                    }
                    x += glyph.mXAdvance;
                }
            }
        }
        vertices = static_cast<int32_t>((mainAt - mainStart) * 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * layout.mTotalChars);
}
BENCHMARK(BM_BuildGeometry_HandLoop)->Unit(benchmark::kMicrosecond);

// bench goal: BuildGeometry HandLoop <= 2

void BM_BuildGeometry_QuadBatchFloor(benchmark::State& state)
{
    StartTextGeometryBench();
    Text2Layout& layout = GeometryBenchLayout();
    const Text2Page& page = *layout.GetPage(0);
    int32_t vertices = 0;
    for (auto _ : state)
    {
        std::vector<QXTexture*> mainTextures(static_cast<size_t>(page.mCharCount), nullptr);
        std::vector<QXTexture*> shadowTextures(static_cast<size_t>(page.mCharCount), nullptr);
        TextQuadBatchPair pair(&mainTextures, &shadowTextures);
        pair.ExpectGlyphs(static_cast<size_t>(page.mCharCount));
        float y = 0.0f;
        int32_t index = 0;
        for (const Text2Line& line : page.mLines)
        {
            y -= line.mHeight;
            float x = 0.0f;
            for (const Ptr<IInlineBox>& box : line.mBoxes)
            {
                box->Emit(x, y + line.mDepth, line.mLineDescent, index, pair);
                index += box->GetCharCount();
                x += box->GetWidth();
            }
        }
        std::vector<TextVertex> out(pair.GetVertexCount());
        std::vector<TextDrawBatch> batches;
        std::vector<TextDrawBatch> shadowBatches;
        vertices = static_cast<int32_t>(pair.WriteVertices(out.data(), batches, shadowBatches));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * layout.mTotalChars);
}
BENCHMARK(BM_BuildGeometry_QuadBatchFloor)->Unit(benchmark::kMicrosecond);

// bench goal: BuildGeometry QuadBatchFloor <= 1.2 (floor)

} // namespace
