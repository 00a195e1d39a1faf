#pragma once

// The assembler's text form: a shader written as its instructions, assembled into a whole DXBC
// container (signatures, program chunk with every token length counted, checksum). The text is
// line-based; "//" and "#" start a comment.
//
//   ps_5_0                              the program's stage and shader model, first of all
//   .input  SV_Position0 v0.xyzw        one input signature element: semantic (trailing digits are
//   .input  TEXCOORD0    v1.xy          its index), register and components, then optionally the
//   .output SV_Target0   o0.xyzw        component type (float, uint, int); the system value follows
//                                       from an "SV_" name
//   dcl_constantbuffer cb0[1], immediateIndexed
//   dcl_output o0.xyzw
//   mul o0.xyzw, v1.xyzw, cb0[0].xyzw
//   ret
//
// Operands: r# (temporaries), v#, o#, cb#[#], t#, s#, u#, vThreadID, vThreadGroupID,
// vThreadIDInGroup, vThreadIDInGroupFlattened, null, and immediates l(a) or l(a, b, c, d) (a number
// with a point or exponent is a float, else a 32-bit integer, 0x... hexadecimal). A destination
// takes a mask (.xy), a source a swizzle (.xyzw; one letter selects a component); "-" negates a
// source; "_sat" on an instruction saturates its result.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dxbcasm
{

// The container the text describes, or false with the first fault as "line N: what" (line numbers
// from 1).
bool AssembleText(std::string_view text, std::vector<uint8_t>* blob, std::string* error);

} // namespace dxbcasm
