#pragma once

// The members of the 26 uniform buffers with a fixed layout (ids 0-25): the code that fills a
// buffer writes each member at the offset given here, and every shader declares the buffer with the
// same members at the same offsets (shader-model 5 packing: a scalar or vector within one 4-dword
// register, matrices and arrays from a register start, one register per array element).

#include <cstdint>

constexpr int32_t kEffectUniformMemberCount = 402;

struct EffectUniformMember
{
    const char* mName;    // the member's name in shader source
    uint32_t mBufferType; // the uniform-buffer type that holds it (0-25)
    uint32_t mValueType;  // EffectValueType 3-15 (float to uint4)
    uint32_t mArrayCount; // elements; 0 for a member that is not an array
    uint32_t mOffset;     // dwords from the start of the buffer
};

// A record of the member table (filled by BuildEffectParameterTables), buffers in id order and each
// buffer's members in offset order; null for an index outside the table.
const EffectUniformMember* GetEffectUniformMember(int32_t index);

// The index of the first member in table order whose name equals the text exactly, or -1. A name
// that several buffers share finds the member of the buffer with the lowest id.
int32_t FindEffectUniformMember(const char* text);
