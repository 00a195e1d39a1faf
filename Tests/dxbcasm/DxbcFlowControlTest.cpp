// The flow-control, rounding, half-float, atomic and buffer-size instructions of the text assembler: each becomes
// its opcode with its operand count and, for the conditional ones, the test of its source (non-zero
// or zero) in the opcode token; flow control outside compute programs is allowed too, and a wrong
// operand count is refused.

#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dxbcasm;

namespace
{
constexpr uint32_t kTestNonZero = 1u << 18;

struct Emitted
{
    uint32_t opcode;
    bool nonZero;
    uint32_t length; // words
    bool operator==(const Emitted& other) const
    {
        return opcode == other.opcode && nonZero == other.nonZero && length == other.length;
    }
};

std::ostream& operator<<(std::ostream& out, const Emitted& e)
{
    return out << "{0x" << std::hex << e.opcode << std::dec << (e.nonZero ? " nz" : "") << " " << e.length << "}";
}

// The instructions of the program after its declarations (those below opcode 0x58 or above 0x6a and
// not a declaration), in order.
std::vector<Emitted> Instructions(const std::string& text)
{
    std::vector<Emitted> out;
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(AssembleText(text, &blob, &error)) << error;
    ParsedContainer parsed;
    if (!ReadContainer(blob.data(), blob.size(), &parsed, &error))
    {
        ADD_FAILURE() << error;
        return out;
    }
    const Chunk* program = FindChunk(parsed, kShaderModel5);
    if (program == nullptr)
        program = FindChunk(parsed, kShaderModel4);
    if (program == nullptr)
    {
        ADD_FAILURE() << "no program chunk";
        return out;
    }
    std::vector<uint32_t> words(program->data.size() / 4);
    std::memcpy(words.data(), program->data.data(), 4 * words.size());
    for (size_t at = 2; at < words.size();)
    {
        const uint32_t token = words[at];
        const uint32_t opcode = token & 0x7FF;
        const uint32_t length = (token >> 24) & 0x7F;
        if (length == 0)
        {
            ADD_FAILURE() << "instruction of no length at word " << at;
            break;
        }
        const bool declaration = (opcode >= 0x58 && opcode <= 0x6a) || (opcode >= 0x9b && opcode <= 0xa2);
        if (!declaration)
            out.push_back({opcode, (token & kTestNonZero) != 0, length});
        at += length;
    }
    return out;
}
} // namespace

TEST(DxbcFlowControl, EachInstructionTakesItsOpcodeTestAndOperands)
{
    const std::vector<Emitted> emitted = Instructions(R"(cs_5_0
dcl_resource_buffer (float,float,float,float) t0
dcl_uav_raw u0
dcl_input vThreadID.x
dcl_temps 2
dcl_thread_group 1, 1, 1
if_nz vThreadID.x
else
endif
loop
breakc_z r0.x
breakc_nz r0.y
break
endloop
retc_nz r0.y
retc_z r0.w
if_z r0.z
endif
round_ne r1.x, r0.x
f32tof16 r1.y, r0.y
atomic_iadd u0.x, r0.x, l(1)
imm_atomic_iadd r1.z, u0.x, r0.x, l(2)
bufinfo r1.w, t0.xxxx
ret
)");
    // A register operand is its token and one index (the thread id none); an immediate its token
    // and value.
    const std::vector<Emitted> expected = {
        {0x1f, true, 2},  {0x12, false, 1}, {0x15, false, 1}, {0x30, false, 1}, {0x03, false, 3}, {0x03, true, 3},
        {0x02, false, 1}, {0x16, false, 1}, {0x3f, true, 3},  {0x3f, false, 3}, {0x1f, false, 3}, {0x15, false, 1},
        {0x40, false, 5}, {0x82, false, 5}, {0xad, false, 7}, {0xb4, false, 9}, {0x79, false, 5}, {0x3e, false, 1}};
    EXPECT_EQ(emitted, expected);
}

TEST(DxbcFlowControl, FlowControlRunsInEveryStageAndCountsItsOperands)
{
    // A pixel program may branch too.
    const std::vector<Emitted> pixel = Instructions(R"(ps_4_0
.input  SV_Position0 v0.xyzw
.output SV_Target0   o0.xyzw
dcl_input_ps linear v0.x
dcl_output o0.xyzw
mov o0.xyzw, l(0.0, 0.0, 0.0, 0.0)
if_nz v0.x
mov o0.xyzw, l(1.0, 1.0, 1.0, 1.0)
endif
ret
)");
    ASSERT_EQ(pixel.size(), 5u);
    EXPECT_EQ(pixel[1], (Emitted{0x1f, true, 3}));

    const struct
    {
        const char* line;
        const char* error;
    } faults[] = {
        {"if_nz", "'if_nz' takes 1 operand, found 0"},
        {"endif r0.x", "'endif' takes 0 operands, found 1"},
        {"atomic_iadd u0.x, r0.x", "'atomic_iadd' takes 3 operands, found 2"},
        {"imm_atomic_iadd u0.x, r0.x, l(1)", "'imm_atomic_iadd' takes 4 operands, found 3"},
    };
    for (const auto& fault : faults)
    {
        std::vector<uint8_t> blob;
        std::string error;
        const std::string text =
            std::string("cs_5_0\ndcl_temps 1\ndcl_thread_group 1, 1, 1\n") + fault.line + "\nret\n";
        EXPECT_FALSE(AssembleText(text, &blob, &error)) << fault.line;
        EXPECT_NE(error.find(fault.error), std::string::npos) << "got \"" << error << "\" for " << fault.line;
    }
}
