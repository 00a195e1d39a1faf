#pragma once

// The interpreter of material pre-shaders: small bytecode programs, compiled by the material tools,
// that compute material parameter values on the CPU from other parameters once per change. A
// program runs on a stack of four-float vectors and yields its top vector. It uses only the
// caller's context (no allocation), and it never reads or writes outside the context, the caller's
// parameter floats and the code between its start and end: a program that would (a push beyond
// the stack, a pop from too few entries, a parameter index past the parameter floats, an
// instruction running past the code's end) ends there, as an unknown opcode ends it.

#include <cstdint>

struct MaterialFunctionVector
{
    float x, y, z, w;
};

struct MaterialFunctionContext
{
    static constexpr uint32_t kStackSize = 64;

    const float* mpParameters = nullptr; // the floats the push-parameter opcodes index
    uint32_t mParameterCount = 0;        // how many floats mpParameters holds
    MaterialFunctionVector mStack[kStackSize] = {};
    uint32_t mStackCount = 0; // entries in use

    // Empties the stack (before each run).
    void Clear();
};

enum class MaterialFunctionEnd : uint8_t
{
    Finished,  // an end opcode (1, 53) or an opcode above 59
    Malformed, // a push beyond the stack, a pop from too few entries, a parameter index past the
               // parameter floats, or an instruction past the code's end
};

// Runs the program [code, codeEnd) on the context's stack. At the end, when the stack is not
// empty, pops the top entry into `output`; with an empty stack `output` is left unchanged. The
// scalar input is the float opcode 35 pushes.
MaterialFunctionEnd RunMaterialFunction(MaterialFunctionVector& output, MaterialFunctionContext& context,
                                        float scalarInput, const uint8_t* code, const uint8_t* codeEnd);
