// libFuzzer target of the material pre-shader interpreter: random code over parameter arrays of
// random length and a stack left in any state. Input: byte 0 the parameter count, byte 1 the
// entries already on the stack (up to 80, so counts past the stack's 64 are tried), then the
// parameter floats and the stack entries' floats, then the code. The parameters and the code are
// copied into buffers of their exact sizes, so the address sanitizer sees any read past them; the
// context sits between two guard blocks that must come back untouched, and the run must leave at
// fewer than 64 entries (the top one is popped into the output).
// With MATERIAL_FUNCTION_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "render/materials/MaterialFunction.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint8_t kGuardByte = 0xA5;

struct GuardedContext
{
    uint8_t before[64];
    MaterialFunctionContext context;
    uint8_t after[64];
};

bool Untouched(const uint8_t (&guard)[64])
{
    for (uint8_t b : guard)
    {
        if (b != kGuardByte)
            return false;
    }
    return true;
}

void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

void WriteSeeds(const char* folder)
{
    std::vector<std::vector<uint8_t>> seeds;
    // {2, 2.0; 2, 3.0; 24; 1} over four parameters and an empty stack.
    std::vector<uint8_t> pow = {4, 0};
    for (float p : {1.0f, 2.0f, 3.0f, 4.0f})
        AppendFloat(pow, p);
    pow.push_back(2);
    AppendFloat(pow, 2.0f);
    pow.push_back(2);
    AppendFloat(pow, 3.0f);
    pow.insert(pow.end(), {24, 1});
    seeds.push_back(pow);
    // Parameter pushes, a transform and a swizzle over six parameters and one entry on the stack.
    std::vector<uint8_t> params = {6, 1};
    for (float p : {1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 7.0f, 8.0f, 9.0f, 10.0f})
        AppendFloat(params, p);
    params.insert(params.end(), {9, 0, 34, 0, 4, 29, 4, 3, 0, 0, 6, 5, 20, 56, 53});
    seeds.push_back(params);
    // 65 pushes.
    std::vector<uint8_t> pushes = {0, 0};
    for (int i = 0; i < 65; ++i)
        pushes.insert(pushes.end(), {35});
    seeds.push_back(pushes);
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("MATERIAL_FUNCTION_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const uint32_t parameterCount = program.Byte();
    const uint32_t stackCount = program.Byte() % 81;

    std::unique_ptr<float[]> parameters(parameterCount ? new float[parameterCount] : nullptr);
    for (uint32_t i = 0; i < parameterCount; ++i)
    {
        const uint32_t bits = program.Word();
        std::memcpy(&parameters[i], &bits, 4);
    }

    auto guarded = std::make_unique<GuardedContext>();
    std::memset(guarded->before, kGuardByte, sizeof(guarded->before));
    std::memset(guarded->after, kGuardByte, sizeof(guarded->after));
    MaterialFunctionContext& context = guarded->context;
    context.Clear();
    context.mpParameters = parameters.get();
    context.mParameterCount = parameterCount;
    for (uint32_t i = 0; i < stackCount && i < MaterialFunctionContext::kStackSize; ++i)
    {
        float components[4];
        for (float& c : components)
        {
            const uint32_t bits = program.Word();
            std::memcpy(&c, &bits, 4);
        }
        context.mStack[i] = {components[0], components[1], components[2], components[3]};
    }
    context.mStackCount = stackCount;

    const size_t codeSize = size - (program.at < size ? program.at : size);
    std::unique_ptr<uint8_t[]> code(new uint8_t[codeSize ? codeSize : 1]);
    if (codeSize)
        std::memcpy(code.get(), data + program.at, codeSize);

    const MaterialFunctionVector sentinel = {-1234.5f, -1234.5f, -1234.5f, -1234.5f};
    MaterialFunctionVector output = sentinel;
    RunMaterialFunction(output, context, 0.5f, code.get(), code.get() + codeSize);

    if (!Untouched(guarded->before) || !Untouched(guarded->after))
        std::abort();
    if (context.mStackCount >= MaterialFunctionContext::kStackSize)
        std::abort(); // at most 64 entries, and the top one was popped into the output
    if (codeSize == 0 && stackCount > 0 &&
        std::memcmp(&output, &context.mStack[context.mStackCount], sizeof(output)) != 0)
        std::abort(); // without code the run only pops the top entry into the output
    return 0;
}
