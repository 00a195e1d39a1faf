// The render layer's pure data paths, each beside a hand-written alternative doing the same work in
// the same run: vertex element packing (UN8x4 and SN16x4) beside a clamp-and-truncate loop, the
// material pre-shader interpreter on a 20-opcode program beside a bare switch loop over the same
// stack, and render state blocks (set fields, merge, compare) beside literal shifts and masks.

#include "render/materials/MaterialFunction.h"
#include "render/materials/VertexPacking.h"
#include "render/states/RenderStateBlock.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr size_t kPackVectors = 1u << 16;

std::vector<float> PackSources()
{
    std::vector<float> v(kPackVectors * 4);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>((i * 2654435761u) % 3001u) / 1000.0f - 1.5f; // -1.5 .. 1.5
    return v;
}

void PerVertexElement(benchmark::State& state, size_t count)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

template <GFXPlatformFormat Format, size_t ElementBytes>
void PackEngine(benchmark::State& state)
{
    const size_t count = BenchSize(kPackVectors);
    const std::vector<float> in = PackSources();
    std::vector<unsigned char> out(count * ElementBytes);
    for (auto _ : state)
    {
        ConvertToVertexFormatStrided(out.data(), in.data(), static_cast<uint32_t>(count), Format, ElementBytes, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerVertexElement(state, count);
}

void BM_PackUN8x4_Engine(benchmark::State& state)
{
    PackEngine<eGFXPlatformFormat_UN8x4, 4>(state);
}
BENCHMARK(BM_PackUN8x4_Engine);

void BM_PackUN8x4_HandLoop(benchmark::State& state)
{
    const size_t count = BenchSize(kPackVectors);
    const std::vector<float> in = PackSources();
    std::vector<unsigned char> out(count * 4);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count * 4; ++i)
        {
            float v = in[i] * 255.0f;
            v = v > 0.0f ? v : 0.0f;
            v = v < 255.0f ? v : 255.0f;
            out[i] = static_cast<unsigned char>(v);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerVertexElement(state, count);
}
BENCHMARK(BM_PackUN8x4_HandLoop);

void BM_PackSN16x4_Engine(benchmark::State& state)
{
    PackEngine<eGFXPlatformFormat_SN16x4, 8>(state);
}
BENCHMARK(BM_PackSN16x4_Engine);

void BM_PackSN16x4_HandLoop(benchmark::State& state)
{
    const size_t count = BenchSize(kPackVectors);
    const std::vector<float> in = PackSources();
    std::vector<int16_t> out(count * 4);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count * 4; ++i)
        {
            float v = in[i] * 32767.0f;
            v = v > -32768.0f ? v : -32768.0f;
            v = v < 32767.0f ? v : 32767.0f;
            out[i] = static_cast<int16_t>(v);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerVertexElement(state, count);
}
BENCHMARK(BM_PackSN16x4_HandLoop);

// A 20-opcode pre-shader: parameter pushes, constants, arithmetic, a swizzle and a transform, as
// the material tools emit them for a texture transform and a tinted colour.
std::vector<uint8_t> MaterialBenchProgram()
{
    std::vector<uint8_t> code;
    auto op = [&code](uint8_t o) { code.push_back(o); };
    auto f32 = [&code](float f) {
        uint8_t raw[4];
        std::memcpy(raw, &f, 4);
        code.insert(code.end(), raw, raw + 4);
    };
    op(9), op(0);                       // 1 push P[0..3]
    op(2), f32(0.5f);                   // 2 push 0.5
    op(22);                             // 3 multiply
    op(9), op(4);                       // 4 push P[4..7]
    op(20);                             // 5 add
    op(14);                             // 6 saturate
    op(35);                             // 7 push the scalar input
    op(17);                             // 8 sin
    op(11);                             // 9 one minus
    op(22);                             // 10 multiply
    op(29), op(3), op(2), op(1), op(4); // 11 swizzle zyxw
    op(7), op(8);                       // 12 push P[8], P[9]
    op(34), op(0), op(4);               // 13 transform
    op(48);                             // 14 max
    op(2), f32(2.0f);                   // 15 push 2
    op(24);                             // 16 pow
    op(12);                             // 17 double
    op(39);                             // 18 abs
    op(15);                             // 19 luminance
    op(1);                              // 20 end
    return code;
}
constexpr int64_t kMaterialBenchOpcodes = 20;

const float kMaterialBenchParameters[12] = {0.2f, 0.4f, 0.6f, 0.8f, 0.1f, 0.1f, 0.1f, 0.1f, 0.3f, 0.7f, 0, 0};

void BM_MaterialFunction_Engine(benchmark::State& state)
{
    const std::vector<uint8_t> code = MaterialBenchProgram();
    auto context = std::make_unique<MaterialFunctionContext>();
    context->mpParameters = kMaterialBenchParameters;
    context->mParameterCount = 12;
    MaterialFunctionVector out{};
    float scalar = 0.25f;
    for (auto _ : state)
    {
        context->mStackCount = 0;
        RunMaterialFunction(out, *context, scalar, code.data(), code.data() + code.size());
        benchmark::DoNotOptimize(out);
        scalar += 1e-6f;
    }
    state.SetItemsProcessed(state.iterations() * kMaterialBenchOpcodes);
}
BENCHMARK(BM_MaterialFunction_Engine);

// The same opcodes through a bare switch: no bounds checks, only what this program uses.
void RunSwitchLoop(MaterialFunctionVector& out, MaterialFunctionVector* s, const float* p, float scalar,
                   const uint8_t* code)
{
    int n = 0;
    auto rd = [&code]() {
        float f;
        std::memcpy(&f, code, 4);
        code += 4;
        return f;
    };
    for (;;)
    {
        const uint8_t o = *code++;
        switch (o)
        {
        case 2:
        {
            const float a = rd();
            s[n++] = {a, a, a, a};
            break;
        }
        case 7:
        {
            const uint8_t i = *code++;
            s[n++] = {p[i], p[i + 1], 0, 0};
            break;
        }
        case 9:
        {
            const uint8_t i = *code++;
            s[n++] = {p[i], p[i + 1], p[i + 2], p[i + 3]};
            break;
        }
        case 11: s[n - 1] = {1 - s[n - 1].x, 1 - s[n - 1].y, 1 - s[n - 1].z, 1 - s[n - 1].w}; break;
        case 12: s[n - 1] = {s[n - 1].x * 2, s[n - 1].y * 2, s[n - 1].z * 2, s[n - 1].w * 2}; break;
        case 14:
        {
            auto c = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
            s[n - 1] = {c(s[n - 1].x), c(s[n - 1].y), c(s[n - 1].z), c(s[n - 1].w)};
            break;
        }
        case 15:
        {
            const MaterialFunctionVector& t = s[n - 1];
            const float l = 0.3f * t.x + 0.59f * t.y + 0.11f * t.z;
            s[n - 1] = {l, l, l, l};
            break;
        }
        case 17:
            s[n - 1] = {std::sin(s[n - 1].x), std::sin(s[n - 1].y), std::sin(s[n - 1].z), std::sin(s[n - 1].w)};
            break;
        case 20:
            s[n - 2] = {s[n - 1].x + s[n - 2].x, s[n - 1].y + s[n - 2].y, s[n - 1].z + s[n - 2].z,
                        s[n - 1].w + s[n - 2].w};
            --n;
            break;
        case 22:
            s[n - 2] = {s[n - 1].x * s[n - 2].x, s[n - 1].y * s[n - 2].y, s[n - 1].z * s[n - 2].z,
                        s[n - 1].w * s[n - 2].w};
            --n;
            break;
        case 24:
            s[n - 2] = {std::pow(s[n - 1].x, s[n - 2].x), std::pow(s[n - 1].y, s[n - 2].y),
                        std::pow(s[n - 1].z, s[n - 2].z), std::pow(s[n - 1].w, s[n - 2].w)};
            --n;
            break;
        case 29:
        {
            const MaterialFunctionVector t = s[n - 1];
            const float src[7] = {0, t.x, t.y, t.z, t.w, 0, 1};
            float r[4] = {t.x, t.y, t.z, t.w};
            for (int j = 0; j < 4; ++j)
            {
                const uint8_t sel = code[j];
                if (sel == 0)
                    break;
                if (sel <= 6)
                    r[j] = src[sel];
            }
            code += 4;
            s[n - 1] = {r[0], r[1], r[2], r[3]};
            break;
        }
        case 34:
        {
            const uint8_t a = code[0], b = code[1];
            code += 2;
            const MaterialFunctionVector t = s[n - 1];
            s[n - 1] = {t.x * p[a] + t.y * p[a + 2] + p[b], t.x * p[a + 1] + t.y * p[a + 3] + p[b + 1], 0, 0};
            break;
        }
        case 35: s[n++] = {scalar, scalar, scalar, scalar}; break;
        case 39:
            s[n - 1] = {std::fabs(s[n - 1].x), std::fabs(s[n - 1].y), std::fabs(s[n - 1].z), std::fabs(s[n - 1].w)};
            break;
        case 48:
        {
            auto m = [](float t, float u) { return t - u >= 0.0f ? t : u; };
            s[n - 2] = {m(s[n - 1].x, s[n - 2].x), m(s[n - 1].y, s[n - 2].y), m(s[n - 1].z, s[n - 2].z),
                        m(s[n - 1].w, s[n - 2].w)};
            --n;
            break;
        }
        default:
            if (n > 0)
                out = s[--n];
            return;
        }
    }
}

void BM_MaterialFunction_Switch(benchmark::State& state)
{
    const std::vector<uint8_t> code = MaterialBenchProgram();
    auto stack = std::make_unique<MaterialFunctionVector[]>(64);
    MaterialFunctionVector out{};
    float scalar = 0.25f;
    for (auto _ : state)
    {
        RunSwitchLoop(out, stack.get(), kMaterialBenchParameters, scalar, code.data());
        benchmark::DoNotOptimize(out);
        scalar += 1e-6f;
    }
    state.SetItemsProcessed(state.iterations() * kMaterialBenchOpcodes);
}
BENCHMARK(BM_MaterialFunction_Switch);

constexpr size_t kStateBlocks = 1u << 12;

// Per block: cull mode, depth test and write, blending with its factors, a stencil reference; then
// a merge over a pass's mask and a compare with the previous block.
void BM_RenderStateBlock_Engine(benchmark::State& state)
{
    const size_t count = BenchSize(kStateBlocks);
    std::vector<QXRenderStateBlock> blocks(count);
    const QXRenderStateBlock mask(0x07C00000u, 0x0000FFFFu, 0x000007F8u);
    const QXRenderStateBlock values(0x01400000u, 0x00000005u, 0x00000400u);
    uint32_t salt = 1;
    for (auto _ : state)
    {
        size_t changes = 0;
        QXRenderStateBlock previous;
        for (size_t i = 0; i < count; ++i)
        {
            QXRenderStateBlock b = kDefaultRenderStateBlock;
            const uint32_t k = static_cast<uint32_t>(i) * salt;
            QXRenderStateBlock::SetField(b, eRSField_CullMode, k & 3);
            QXRenderStateBlock::SetField(b, eRSField_DepthTest, (k >> 2) & 1);
            QXRenderStateBlock::SetField(b, eRSField_DepthWrite, (k >> 3) & 1);
            QXRenderStateBlock::SetField(b, eRSField_Blend, 1);
            QXRenderStateBlock::SetField(b, eRSField_SrcBlend, eRSBlend_SrcAlpha);
            QXRenderStateBlock::SetField(b, eRSField_DestBlend, eRSBlend_InvSrcAlpha);
            QXRenderStateBlock::SetField(b, eRSField_StencilRef, k >> 4);
            if (k & 16)
                b = QXRenderStateBlock::Merge(b, values, mask);
            changes += b != previous;
            previous = b;
            blocks[i] = b;
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::DoNotOptimize(changes);
        ++salt;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_RenderStateBlock_Engine);

void BM_RenderStateBlock_HandShifts(benchmark::State& state)
{
    const size_t count = BenchSize(kStateBlocks);
    std::vector<uint32_t> blocks(count * 3);
    const uint32_t mask[3] = {0x07C00000u, 0x0000FFFFu, 0x000007F8u};
    const uint32_t values[3] = {0x01400000u, 0x00000005u, 0x00000400u};
    uint32_t salt = 1;
    for (auto _ : state)
    {
        size_t changes = 0;
        uint32_t previous[3] = {0x04000058u, 0x000000F0u, 0x80000000u};
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t w0 = 0x04000058u, w1 = 0x000000F0u, w2 = 0x80000000u;
            const uint32_t k = static_cast<uint32_t>(i) * salt;
            w0 = (w0 & ~0xC0u) | ((k & 3) << 6);
            w0 = (w0 & ~0x2u) | (((k >> 2) & 1) << 1);
            w0 = (w0 & ~0x4u) | (((k >> 3) & 1) << 2);
            w0 |= 1u << 22;
            w0 = (w0 & ~0x3C000000u) | (4u << 26);
            w1 = (w1 & ~0xFu) | 5u;
            w2 = (w2 & ~0x7F8u) | (((k >> 4) & 0xFF) << 3);
            if (k & 16)
            {
                w0 = (values[0] & mask[0]) | (w0 & ~mask[0]);
                w1 = (values[1] & mask[1]) | (w1 & ~mask[1]);
                w2 = (values[2] & mask[2]) | (w2 & ~mask[2]);
            }
            changes += (w0 != previous[0]) | (w1 != previous[1]) | (w2 != previous[2]);
            previous[0] = w0, previous[1] = w1, previous[2] = w2;
            blocks[i * 3] = w0, blocks[i * 3 + 1] = w1, blocks[i * 3 + 2] = w2;
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::DoNotOptimize(changes);
        ++salt;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_RenderStateBlock_HandShifts);

} // namespace
