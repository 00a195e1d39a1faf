#include "render/materials/MaterialFunction.h"

#include <cmath>
#include <cstring>

namespace
{

using Vec = MaterialFunctionVector;

Vec Splat(float v)
{
    return {v, v, v, v};
}

template <class F>
Vec EachOf(const Vec& a, F f)
{
    return {f(a.x), f(a.y), f(a.z), f(a.w)};
}

template <class F>
Vec EachOf(const Vec& a, const Vec& b, F f)
{
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
}

float Dot4(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float FlipSign(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    bits ^= 0x80000000u;
    std::memcpy(&v, &bits, 4);
    return v;
}

float ClearSign(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    bits &= 0x7FFFFFFFu;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Truncates toward zero and steps toward the rounding direction for non-whole values; whole
// numbers, NaN and magnitudes of 2^31 or more come back as they are.
float StepRound(float v, bool bUp)
{
    if (!(std::fabs(v) < 2147483648.0f))
        return v;
    const float truncated = static_cast<float>(static_cast<int32_t>(v));
    if (truncated == v)
        return v;
    if (bUp)
        return v > 0.0f ? truncated + 1.0f : truncated;
    return v < 0.0f ? truncated - 1.0f : truncated;
}

// The interpreter's state over one run: the code cursor and the stack, each read or moved only
// after its bounds were checked.
class MaterialFunctionRun
{
public:
    MaterialFunctionRun(MaterialFunctionContext& context, const uint8_t* code, const uint8_t* codeEnd)
        : mContext(context), mpCode(code), mpEnd(codeEnd)
    {
    }

    bool HasCode(size_t bytes) const
    {
        return mpCode != nullptr && mpEnd >= mpCode && static_cast<size_t>(mpEnd - mpCode) >= bytes;
    }
    uint8_t Byte() { return *mpCode++; }
    float Float()
    {
        const uint32_t bits = static_cast<uint32_t>(mpCode[0]) | (static_cast<uint32_t>(mpCode[1]) << 8) |
                              (static_cast<uint32_t>(mpCode[2]) << 16) | (static_cast<uint32_t>(mpCode[3]) << 24);
        mpCode += 4;
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }

    bool HasEntries(uint32_t count) const { return mContext.mStackCount >= count; }
    bool HasRoom() const { return mContext.mStackCount < MaterialFunctionContext::kStackSize; }
    // The entry `depth` below the top (0: T, 1: U, 2: V, 3: W).
    Vec& At(uint32_t depth) { return mContext.mStack[mContext.mStackCount - 1 - depth]; }
    void Push(const Vec& v) { mContext.mStack[mContext.mStackCount++] = v; }
    // Removes `count` entries and puts `v` in their place.
    void Replace(uint32_t count, const Vec& v)
    {
        mContext.mStackCount -= count - 1;
        At(0) = v;
    }

    bool HasParameters(uint32_t index, uint32_t count) const
    {
        return mContext.mpParameters != nullptr && index + count <= mContext.mParameterCount;
    }
    float P(uint32_t index) const { return mContext.mpParameters[index]; }

private:
    MaterialFunctionContext& mContext;
    const uint8_t* mpCode;
    const uint8_t* mpEnd;
};

// What each opcode needs before it runs: operand bytes, stack entries it reads and whether it
// pushes a new entry (the parameter opcodes check their indices themselves).
struct OpcodeShape
{
    uint8_t mOperandBytes;
    uint8_t mReads;
    bool mbPushes;
};

constexpr uint8_t kLastOpcode = 59;

constexpr OpcodeShape kOpcodeShapes[kLastOpcode + 1] = {
    {0, 0, false}, // 0 nothing
    {0, 0, false}, // 1 end
    {4, 0, true},  // 2 push splat
    {8, 0, true},  // 3
    {12, 0, true}, // 4
    {16, 0, true}, // 5
    {1, 0, true},  // 6 push parameter splat
    {1, 0, true},  // 7
    {1, 0, true},  // 8
    {1, 0, true},  // 9
    {0, 1, false}, // 10 negate
    {0, 1, false}, // 11 one minus
    {0, 1, false}, // 12 double
    {0, 1, false}, // 13 sqrt
    {0, 1, false}, // 14 saturate
    {0, 1, false}, // 15 luminance
    {0, 1, false}, // 16 length
    {0, 1, false}, // 17 sin
    {0, 1, false}, // 18 cos
    {0, 1, false}, // 19 tan
    {0, 2, false}, // 20 add
    {0, 2, false}, // 21 subtract
    {0, 2, false}, // 22 multiply
    {0, 2, false}, // 23 divide
    {0, 2, false}, // 24 pow
    {0, 2, false}, // 25 dot
    {0, 2, false}, // 26 cross
    {0, 3, false}, // 27 lerp
    {0, 2, false}, // 28 scale xy
    {4, 1, false}, // 29 swizzle
    {0, 1, false}, // 30 splat x
    {0, 1, false}, // 31
    {0, 1, false}, // 32
    {0, 1, false}, // 33
    {2, 1, false}, // 34 2x2 transform
    {0, 0, true},  // 35 push the scalar input
    {0, 1, false}, // 36 asin
    {0, 1, false}, // 37 acos
    {0, 1, false}, // 38 atan
    {0, 1, false}, // 39 abs
    {0, 1, false}, // 40 floor
    {0, 1, false}, // 41 ceil
    {0, 1, false}, // 42 fraction
    {0, 1, false}, // 43 normalise
    {0, 1, false}, // 44 reciprocal
    {0, 1, false}, // 45 reciprocal sqrt
    {0, 2, false}, // 46 reflect
    {0, 2, false}, // 47 min
    {0, 2, false}, // 48 max
    {0, 2, false}, // 49 atan2
    {0, 2, false}, // 50 make 2
    {0, 3, false}, // 51 make 3
    {0, 4, false}, // 52 make 4
    {0, 0, false}, // 53 end
    {0, 4, false}, // 54 select equal
    {0, 4, false}, // 55 select not equal
    {0, 4, false}, // 56 select greater or equal
    {0, 4, false}, // 57 select greater
    {0, 4, false}, // 58 select less or equal
    {0, 4, false}, // 59 select less
};

Vec Swizzle(const Vec& t, const uint8_t (&selectors)[4])
{
    const float source[7] = {0.0f, t.x, t.y, t.z, t.w, 0.0f, 1.0f};
    float out[4] = {t.x, t.y, t.z, t.w};
    for (int j = 0; j < 4; ++j)
    {
        if (selectors[j] == 0)
            break;
        if (selectors[j] <= 6)
            out[j] = source[selectors[j]];
    }
    return {out[0], out[1], out[2], out[3]};
}

} // namespace

void MaterialFunctionContext::Clear()
{
    mStackCount = 0;
    for (MaterialFunctionVector& entry : mStack)
        entry = {};
}

MaterialFunctionEnd RunMaterialFunction(MaterialFunctionVector& output, MaterialFunctionContext& context,
                                        float scalarInput, const uint8_t* code, const uint8_t* codeEnd)
{
    MaterialFunctionRun run(context, code, codeEnd);
    MaterialFunctionEnd end = MaterialFunctionEnd::Finished;
    if (context.mStackCount > MaterialFunctionContext::kStackSize)
    {
        context.mStackCount = MaterialFunctionContext::kStackSize;
        end = MaterialFunctionEnd::Malformed;
    }
    bool bRunning = end == MaterialFunctionEnd::Finished;
    while (bRunning)
    {
        if (!run.HasCode(1))
        {
            end = MaterialFunctionEnd::Malformed;
            break;
        }
        const uint8_t op = run.Byte();
        if (op > kLastOpcode || op == 1 || op == 53)
            break;
        const OpcodeShape& shape = kOpcodeShapes[op];
        if (!run.HasCode(shape.mOperandBytes) || !run.HasEntries(shape.mReads) || (shape.mbPushes && !run.HasRoom()))
        {
            end = MaterialFunctionEnd::Malformed;
            break;
        }
        switch (op)
        {
        case 0: break;
        case 2: run.Push(Splat(run.Float())); break;
        case 3:
        {
            const float a = run.Float();
            const float b = run.Float();
            run.Push({a, b, 0.0f, 0.0f});
            break;
        }
        case 4:
        {
            const float a = run.Float();
            const float b = run.Float();
            const float c = run.Float();
            run.Push({a, b, c, 0.0f});
            break;
        }
        case 5:
        {
            const float a = run.Float();
            const float b = run.Float();
            const float c = run.Float();
            const float d = run.Float();
            run.Push({a, b, c, d});
            break;
        }
        case 6:
        case 7:
        case 8:
        case 9:
        {
            const uint32_t i = run.Byte();
            const uint32_t count = op == 6 ? 1u : op - 5u;
            if (!run.HasParameters(i, count))
            {
                end = MaterialFunctionEnd::Malformed;
                bRunning = false;
                break;
            }
            if (op == 6)
                run.Push(Splat(run.P(i)));
            else
                run.Push({run.P(i), run.P(i + 1), op >= 8 ? run.P(i + 2) : 0.0f, op == 9 ? run.P(i + 3) : 0.0f});
            break;
        }
        case 10: run.At(0) = EachOf(run.At(0), FlipSign); break;
        case 11: run.At(0) = EachOf(run.At(0), [](float v) { return 1.0f - v; }); break;
        case 12: run.At(0) = EachOf(run.At(0), [](float v) { return v * 2.0f; }); break;
        case 13: run.At(0) = EachOf(run.At(0), [](float v) { return std::sqrt(v); }); break;
        case 14: run.At(0) = EachOf(run.At(0), [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }); break;
        case 15:
        {
            const Vec& t = run.At(0);
            run.At(0) = Splat(0.3f * t.x + 0.59f * t.y + 0.11f * t.z);
            break;
        }
        case 16: run.At(0) = Splat(std::sqrt(Dot4(run.At(0), run.At(0)))); break;
        case 17: run.At(0) = EachOf(run.At(0), [](float v) { return std::sin(v); }); break;
        case 18: run.At(0) = EachOf(run.At(0), [](float v) { return std::cos(v); }); break;
        case 19: run.At(0) = EachOf(run.At(0), [](float v) { return std::tan(v); }); break;
        case 20: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t + u; })); break;
        case 21: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t - u; })); break;
        case 22: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t * u; })); break;
        case 23: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t / u; })); break;
        case 24: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return std::pow(t, u); })); break;
        case 25: run.Replace(2, Splat(Dot4(run.At(0), run.At(1)))); break;
        case 26:
        {
            const Vec t = run.At(0);
            const Vec u = run.At(1);
            run.Replace(2, {t.y * u.z - t.z * u.y, t.z * u.x - t.x * u.z, t.x * u.y - t.y * u.x, 0.0f});
            break;
        }
        case 27:
        {
            const Vec t = run.At(0);
            const Vec u = run.At(1);
            const Vec v = run.At(2);
            run.Replace(3, {t.x + (u.x - t.x) * v.x, t.y + (u.y - t.y) * v.y, t.z + (u.z - t.z) * v.z,
                            t.w + (u.w - t.w) * v.w});
            break;
        }
        case 28:
        {
            const Vec t = run.At(0);
            const Vec u = run.At(1);
            run.Replace(2, {t.x * u.x, t.y * u.x, t.z, 0.0f});
            break;
        }
        case 29:
        {
            const uint8_t selectors[4] = {run.Byte(), run.Byte(), run.Byte(), run.Byte()};
            run.At(0) = Swizzle(run.At(0), selectors);
            break;
        }
        case 30: run.At(0) = Splat(run.At(0).x); break;
        case 31: run.At(0) = Splat(run.At(0).y); break;
        case 32: run.At(0) = Splat(run.At(0).z); break;
        case 33: run.At(0) = Splat(run.At(0).w); break;
        case 34:
        {
            const uint32_t a = run.Byte();
            const uint32_t b = run.Byte();
            if (!run.HasParameters(a, 4) || !run.HasParameters(b, 2))
            {
                end = MaterialFunctionEnd::Malformed;
                bRunning = false;
                break;
            }
            const Vec t = run.At(0);
            run.At(0) = {t.x * run.P(a) + t.y * run.P(a + 2) + run.P(b),
                         t.x * run.P(a + 1) + t.y * run.P(a + 3) + run.P(b + 1), 0.0f, 0.0f};
            break;
        }
        case 35: run.Push(Splat(scalarInput)); break;
        case 36: run.At(0) = EachOf(run.At(0), [](float v) { return std::asin(v); }); break;
        case 37: run.At(0) = EachOf(run.At(0), [](float v) { return std::acos(v); }); break;
        case 38: run.At(0) = EachOf(run.At(0), [](float v) { return std::atan(v); }); break;
        case 39: run.At(0) = EachOf(run.At(0), ClearSign); break;
        case 40: run.At(0) = EachOf(run.At(0), [](float v) { return StepRound(v, false); }); break;
        case 41: run.At(0) = EachOf(run.At(0), [](float v) { return StepRound(v, true); }); break;
        case 42:
            run.At(0) = EachOf(run.At(0), [](float v) {
                float whole;
                return std::modf(v, &whole);
            });
            break;
        case 43:
        {
            const float scale = 1.0f / std::sqrt(Dot4(run.At(0), run.At(0)));
            run.At(0) = EachOf(run.At(0), [scale](float v) { return v * scale; });
            break;
        }
        case 44: run.At(0) = EachOf(run.At(0), [](float v) { return 1.0f / v; }); break;
        case 45: run.At(0) = EachOf(run.At(0), [](float v) { return 1.0f / std::sqrt(v); }); break;
        case 46:
        {
            const Vec t = run.At(0);
            const Vec u = run.At(1);
            const float twice = 2.0f * Dot4(t, u);
            run.Replace(2, EachOf(t, u, [twice](float tc, float uc) { return tc - twice * uc; }));
            break;
        }
        case 47:
            run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t - u >= 0.0f ? u : t; }));
            break;
        case 48:
            run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return t - u >= 0.0f ? t : u; }));
            break;
        case 49: run.Replace(2, EachOf(run.At(0), run.At(1), [](float t, float u) { return std::atan2(t, u); })); break;
        case 50: run.Replace(2, {run.At(1).x, run.At(0).x, 0.0f, 0.0f}); break;
        case 51: run.Replace(3, {run.At(2).x, run.At(1).x, run.At(0).x, 0.0f}); break;
        case 52: run.Replace(4, {run.At(3).x, run.At(2).x, run.At(1).x, run.At(0).x}); break;
        default: // 54 to 59: W or V by a comparison of T.x and U.x
        {
            const float t = run.At(0).x;
            const float u = run.At(1).x;
            bool bPick = false;
            switch (op)
            {
            case 54: bPick = !(t < u || t > u); break; // equal, or either is NaN
            case 55: bPick = t < u || t > u; break;    // unequal and both ordered
            case 56: bPick = t >= u; break;
            case 57: bPick = t > u; break;
            case 58: bPick = u >= t; break;
            default: bPick = u > t; break;
            }
            const Vec picked = bPick ? run.At(3) : run.At(2);
            run.Replace(4, picked);
            break;
        }
        }
    }
    if (context.mStackCount > 0)
    {
        output = context.mStack[context.mStackCount - 1];
        --context.mStackCount;
    }
    return end;
}
