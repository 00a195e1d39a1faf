#pragma once

// The rules shader bytecode must meet, as Direct3D 11 checks them: a DXBC container whole and with
// its checksum, a program chunk of the stage being created, a readable input signature; and an input
// layout that feeds every element of that signature. Each answers null when the bytecode is
// accepted, else why not (the recorder turns that into E_INVALIDARG and a validation message).

#include "d3d11/D3D11.h"
#include "d3d11/DxbcReader.h"

namespace d3d11rec
{
const char* CheckShaderBytecode(dxbc::ProgramType stage, const void* bytecode, SIZE_T length);
// Elements match a signature element by semantic name (in any case) and index; elements the
// signature does not name are allowed, and system values the input assembler makes itself
// (SV_VertexID, SV_InstanceID) need none.
const char* CheckLayoutCoversSignature(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                       SIZE_T length);
} // namespace d3d11rec
