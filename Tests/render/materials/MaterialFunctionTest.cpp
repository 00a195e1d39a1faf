#include "render/materials/MaterialFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Writes programs as the material tools do: opcode bytes, little-endian floats, byte operands.
struct MaterialCode
{
    std::vector<uint8_t> mBytes;

    MaterialCode& Op(uint8_t op)
    {
        mBytes.push_back(op);
        return *this;
    }
    MaterialCode& Byte(uint8_t b) { return Op(b); }
    MaterialCode& Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    MaterialCode& Push(float a) { return Op(2).Float(a); }
    MaterialCode& Push(float a, float b, float c, float d) { return Op(5).Float(a).Float(b).Float(c).Float(d); }
};

struct MaterialRunResult
{
    MaterialFunctionVector mOutput;
    MaterialFunctionEnd mEnd;
    uint32_t mStackCountAfter;
};

const MaterialFunctionVector kUntouchedOutput = {-7.0f, -7.0f, -7.0f, -7.0f};

MaterialRunResult RunCode(const MaterialCode& code, const std::vector<float>& parameters = {}, float scalar = 0.0f)
{
    auto context = std::make_unique<MaterialFunctionContext>();
    context->Clear();
    context->mpParameters = parameters.data();
    context->mParameterCount = static_cast<uint32_t>(parameters.size());
    MaterialRunResult result{kUntouchedOutput, MaterialFunctionEnd::Finished, 0};
    result.mEnd = RunMaterialFunction(result.mOutput, *context, scalar, code.mBytes.data(),
                                      code.mBytes.data() + code.mBytes.size());
    result.mStackCountAfter = context->mStackCount;
    return result;
}

void ExpectVector(const MaterialFunctionVector& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(MaterialFunctionTest, WorkedPrograms)
{
    ExpectVector(RunCode(MaterialCode().Push(1.0f).Op(1)).mOutput, 1, 1, 1, 1);
    ExpectVector(RunCode(MaterialCode().Op(3).Float(1).Float(2).Op(3).Float(5).Float(3).Op(21).Op(1)).mOutput, 4, 1, 0,
                 0);
    ExpectVector(RunCode(MaterialCode().Push(2.0f).Push(3.0f).Op(24).Op(1)).mOutput, 9, 9, 9, 9);
    // The swizzle stops at the first 0 selector; the last two components keep their values.
    ExpectVector(RunCode(MaterialCode().Push(1, 2, 3, 4).Op(29).Byte(4).Byte(3).Byte(0).Byte(0).Op(1)).mOutput, 4, 3, 3,
                 4);
    // T.x >= U.x (5 >= 5) picks W.
    ExpectVector(RunCode(MaterialCode().Push(1).Push(2).Push(5).Push(5).Op(56).Op(1)).mOutput, 1, 1, 1, 1);
    // Opcode 0 between instructions does nothing.
    ExpectVector(RunCode(MaterialCode().Op(0).Push(2.0f).Op(0).Op(12).Op(0).Op(53)).mOutput, 4, 4, 4, 4);
}

TEST(MaterialFunctionTest, EmptyProgramLeavesTheOutput)
{
    const MaterialRunResult r = RunCode(MaterialCode().Op(1).Push(3.0f));
    ExpectVector(r.mOutput, -7, -7, -7, -7);
    EXPECT_EQ(r.mEnd, MaterialFunctionEnd::Finished);
    // An opcode above 59 ends the program like opcode 1.
    ExpectVector(RunCode(MaterialCode().Push(3.0f).Op(60).Push(5.0f)).mOutput, 3, 3, 3, 3);
    ExpectVector(RunCode(MaterialCode().Push(3.0f).Op(255).Push(5.0f)).mOutput, 3, 3, 3, 3);
}

struct OpcodeCase
{
    const char* mpName;
    MaterialCode mCode;
    MaterialFunctionVector mExpected;
};

TEST(MaterialFunctionTest, OpcodesComputeTheirResults)
{
    const std::vector<float> params = {10, 20, 30, 40, 50, 60};
    const OpcodeCase cases[] = {
        {"push 4 parameters", MaterialCode().Op(9).Byte(1).Op(1), {20, 30, 40, 50}},
        {"push 2 parameters", MaterialCode().Op(7).Byte(4).Op(1), {50, 60, 0, 0}},
        {"push 3 parameters", MaterialCode().Op(8).Byte(0).Op(1), {10, 20, 30, 0}},
        {"negate", MaterialCode().Push(1, -2, 0, 3).Op(10).Op(1), {-1, 2, -0.0f, -3}},
        {"one minus", MaterialCode().Push(0.25f).Op(11).Op(1), {0.75f, 0.75f, 0.75f, 0.75f}},
        {"saturate",
         MaterialCode().Push(-1, 0.5f, 2, std::numeric_limits<float>::quiet_NaN()).Op(14).Op(1),
         {0, 0.5f, 1, 0}},
        {"luminance", MaterialCode().Push(1, 1, 1, 9).Op(15).Op(1), {1, 1, 1, 1}},
        {"length", MaterialCode().Push(1, 2, 2, 4).Op(16).Op(1), {5, 5, 5, 5}},
        {"cross", MaterialCode().Push(0, 1, 0, 0).Push(1, 0, 0, 0).Op(26).Op(1), {0, 0, 1, 0}},
        {"lerp from T to U by V", MaterialCode().Push(0.25f).Push(8).Push(4).Op(27).Op(1), {5, 5, 5, 5}},
        {"scale xy by U.x", MaterialCode().Push(3, 0, 0, 0).Push(1, 2, 5, 7).Op(28).Op(1), {3, 6, 5, 0}},
        {"swizzle constants",
         MaterialCode().Push(1, 2, 3, 4).Op(29).Byte(5).Byte(6).Byte(1).Byte(9).Op(1),
         {0, 1, 1, 4}},
        {"splat w", MaterialCode().Push(1, 2, 3, 4).Op(33).Op(1), {4, 4, 4, 4}},
        {"2x2 transform",
         MaterialCode().Push(1, 2, 9, 9).Op(34).Byte(0).Byte(4).Op(1),
         {10 + 60 + 50, 20 + 80 + 60, 0, 0}},
        {"scalar input", MaterialCode().Op(35).Op(1), {2.5f, 2.5f, 2.5f, 2.5f}},
        {"floor", MaterialCode().Push(-1.25f, 1.75f, -2, 3e9f).Op(40).Op(1), {-2, 1, -2, 3e9f}},
        {"ceil", MaterialCode().Push(-1.25f, 1.75f, 2, -0.5f).Op(41).Op(1), {-1, 2, 2, 0}},
        {"fraction keeps the sign", MaterialCode().Push(-1.25f, 2.5f, 0, 3).Op(42).Op(1), {-0.25f, 0.5f, 0, 0}},
        {"reflect", MaterialCode().Push(0, 1, 0, 0).Push(1, -1, 0, 0).Op(46).Op(1), {1, 1, 0, 0}},
        {"min", MaterialCode().Push(1, 5, 3, 3).Push(2, 4, 3, -1).Op(47).Op(1), {1, 4, 3, -1}},
        {"max", MaterialCode().Push(1, 5, 3, 3).Push(2, 4, 3, -1).Op(48).Op(1), {2, 5, 3, 3}},
        {"make 2 in push order", MaterialCode().Push(1).Push(2).Op(50).Op(1), {1, 2, 0, 0}},
        {"make 3", MaterialCode().Push(1).Push(2).Push(3).Op(51).Op(1), {1, 2, 3, 0}},
        {"make 4", MaterialCode().Push(1).Push(2).Push(3).Push(4).Op(52).Op(1), {1, 2, 3, 4}},
        {"equal picks W", MaterialCode().Push(1).Push(2).Push(3).Push(3).Op(54).Op(1), {1, 1, 1, 1}},
        {"equal with NaN picks W",
         MaterialCode().Push(1).Push(2).Push(std::numeric_limits<float>::quiet_NaN()).Push(3).Op(54).Op(1),
         {1, 1, 1, 1}},
        {"not equal with NaN picks V",
         MaterialCode().Push(1).Push(2).Push(std::numeric_limits<float>::quiet_NaN()).Push(3).Op(55).Op(1),
         {2, 2, 2, 2}},
        {"greater with NaN picks V",
         MaterialCode().Push(1).Push(2).Push(std::numeric_limits<float>::quiet_NaN()).Push(3).Op(57).Op(1),
         {2, 2, 2, 2}},
        {"U greater than T picks W", MaterialCode().Push(1).Push(2).Push(9).Push(3).Op(59).Op(1), {1, 1, 1, 1}},
        {"U at least T picks V", MaterialCode().Push(1).Push(2).Push(1).Push(3).Op(58).Op(1), {2, 2, 2, 2}},
    };
    for (const OpcodeCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        const MaterialRunResult r = RunCode(c.mCode, params, 2.5f);
        EXPECT_EQ(r.mEnd, MaterialFunctionEnd::Finished);
        ExpectVector(r.mOutput, c.mExpected.x, c.mExpected.y, c.mExpected.z, c.mExpected.w);
    }
}

// 65 pushes: the run ends at the 65th with 64 entries; the top one is the output and nothing past
// the stack is written.
TEST(MaterialFunctionTest, PushBeyondTheStackEndsTheRun)
{
    struct Guarded
    {
        MaterialFunctionContext context;
        float guard[4];
    };
    auto guarded = std::make_unique<Guarded>();
    for (float& g : guarded->guard)
        g = 123.0f;
    guarded->context.Clear();
    MaterialCode code;
    for (int i = 1; i <= 65; ++i)
        code.Push(static_cast<float>(i));
    code.Op(1);
    MaterialFunctionVector out = kUntouchedOutput;
    EXPECT_EQ(
        RunMaterialFunction(out, guarded->context, 0.0f, code.mBytes.data(), code.mBytes.data() + code.mBytes.size()),
        MaterialFunctionEnd::Malformed);
    ExpectVector(out, 64, 64, 64, 64);
    EXPECT_EQ(guarded->context.mStackCount, 63u);
    for (float g : guarded->guard)
        EXPECT_EQ(g, 123.0f);
}

TEST(MaterialFunctionTest, MalformedProgramsEndWhereTheyWouldLeaveTheirBounds)
{
    const std::vector<float> params = {1, 2, 3, 4};
    const OpcodeCase cases[] = {
        {"pop from an empty stack", MaterialCode().Op(20).Push(1).Op(1), kUntouchedOutput},
        {"binary op on one entry", MaterialCode().Push(6).Op(22).Op(1), {6, 6, 6, 6}},
        {"select on three entries", MaterialCode().Push(1).Push(2).Push(3).Op(56).Op(1), {3, 3, 3, 3}},
        {"parameter past the array", MaterialCode().Push(6).Op(6).Byte(4).Op(1), {6, 6, 6, 6}},
        {"parameter vector past the array", MaterialCode().Push(6).Op(9).Byte(1).Op(1), {6, 6, 6, 6}},
        {"transform past the array", MaterialCode().Push(6).Op(34).Byte(0).Byte(3).Op(1), {6, 6, 6, 6}},
        {"no end opcode", MaterialCode().Push(6), {6, 6, 6, 6}},
        {"float operand cut short", MaterialCode().Push(6).Op(3).Float(1).Byte(0), {6, 6, 6, 6}},
        {"swizzle operands cut short", MaterialCode().Push(6).Op(29).Byte(1), {6, 6, 6, 6}},
    };
    for (const OpcodeCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        // The code is copied into a buffer of its exact size, so a read past it is seen by the
        // address sanitizer as well.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.mCode.mBytes.size()]);
        std::memcpy(exact.get(), c.mCode.mBytes.data(), c.mCode.mBytes.size());
        std::unique_ptr<float[]> exactParams(new float[params.size()]);
        std::memcpy(exactParams.get(), params.data(), params.size() * sizeof(float));
        auto context = std::make_unique<MaterialFunctionContext>();
        context->mpParameters = exactParams.get();
        context->mParameterCount = static_cast<uint32_t>(params.size());
        MaterialFunctionVector out = kUntouchedOutput;
        EXPECT_EQ(RunMaterialFunction(out, *context, 0.0f, exact.get(), exact.get() + c.mCode.mBytes.size()),
                  MaterialFunctionEnd::Malformed);
        ExpectVector(out, c.mExpected.x, c.mExpected.y, c.mExpected.z, c.mExpected.w);
    }
}

} // namespace
