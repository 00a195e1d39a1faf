#pragma once

// Reading the signature chunks of a DXBC container: an element count and the offset of the first
// element, then one element a register (24 bytes in ISGN and OSGN; 32 in ISG1, which adds the
// stream and the minimum precision), each naming its semantic by an offset into the chunk, its
// semantic index, system value, component type, register and masks. An input layout is matched
// against the input signature of the bytecode it is created with.

#include "d3d11/DxbcReader.h"

namespace dxbc
{
enum class SignatureFault : uint8_t
{
    None,
    Short,          // shorter than the count and the offset of the first element
    ElementsBeyond, // the element table runs past the chunk
    NameBeyond,     // an element's name starts outside the chunk or has no terminator inside it
};

const char* DescribeSignatureFault(SignatureFault fault);

struct SignatureElementView
{
    const char* semantic = ""; // zero-terminated inside the chunk
    uint32_t semanticIndex = 0;
    uint32_t systemValue = 0; // D3D_NAME: 0 for values the input assembler reads from a vertex buffer
    uint32_t componentType = 0;
    uint32_t reg = 0;
    uint8_t mask = 0;
    uint8_t readWriteMask = 0;
    uint32_t stream = 0;       // ISG1 only
    uint32_t minPrecision = 0; // ISG1 only
};

struct SignatureView
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t first = 0;
    uint32_t elementSize = 0;
    uint32_t faultElement = 0; // the element whose name is at fault

    // Element i (below count) of a signature that was read without fault.
    SignatureElementView Element(uint32_t i) const;
};

// Reads an ISGN, OSGN or ISG1 chunk and checks every element and name against it.
SignatureFault ReadSignature(const ChunkView& chunk, SignatureView* view);
} // namespace dxbc
