#include "vulkan/ShaderTranslator.h"

#include "d3d11/DxbcSignatureReader.h"
#include "d3d11/recording/ShaderBytecodeRules.h"

#include <vkd3d_shader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vkshader
{

struct ShaderTranslator::Entry
{
    std::vector<uint8_t> bytes;
    TranslatedShader shader;
};

namespace
{

constexpr uint32_t kSpirvMagic = 0x07230203u;

// Opcodes of the declarations read here.
constexpr uint32_t kOpCustomData = 0x35;
constexpr uint32_t kLastOpcode = 0xFF;
constexpr uint32_t kOpDclConstantBuffer = 0x59;
constexpr uint32_t kOpDclIndexRange = 0x5b;
constexpr uint32_t kOpDclInput = 0x5f;
constexpr uint32_t kOpDclInputPsSiv = 0x64;
constexpr uint32_t kOpDclOutputSiv = 0x67;
constexpr uint32_t kOpDclTemps = 0x68;
constexpr uint32_t kOpDclIndexableTemp = 0x69;
constexpr uint32_t kMaxTemps = 4096;
constexpr uint32_t kMaxConstants = 4096;
constexpr uint32_t kMaxInOutIndex = 32;
constexpr uint32_t kOpDclUavTyped = 0x9c;
constexpr uint32_t kRegTemp = 0;
constexpr uint32_t kRegInput = 1;
constexpr uint32_t kRegOutput = 2;
constexpr uint32_t kRegIndexableTemp = 3;
constexpr uint32_t kRegSampler = 6;
constexpr uint32_t kRegResource = 7;
constexpr uint32_t kRegRasterizer = 0xe;
constexpr uint32_t kRegUav = 30;
constexpr uint32_t kRegGroupShared = 31;
constexpr uint32_t kRegNull = 13;
constexpr uint32_t kLastRegisterType = 0x27; // the depth output of less-equal, the last vkd3d-shader reads
constexpr uint32_t kRegImmediate32 = 4;
constexpr uint32_t kRegImmediate64 = 5;

const char* StageName(dxbc::ProgramType stage)
{
    switch (stage)
    {
    case dxbc::ProgramType::Vertex: return "vertex";
    case dxbc::ProgramType::Pixel: return "pixel";
    case dxbc::ProgramType::Geometry: return "geometry";
    case dxbc::ProgramType::Hull: return "hull";
    case dxbc::ProgramType::Domain: return "domain";
    case dxbc::ProgramType::Compute: return "compute";
    }
    return "unknown";
}

vkd3d_shader_visibility VisibilityOf(dxbc::ProgramType stage)
{
    switch (stage)
    {
    case dxbc::ProgramType::Vertex: return VKD3D_SHADER_VISIBILITY_VERTEX;
    case dxbc::ProgramType::Pixel: return VKD3D_SHADER_VISIBILITY_PIXEL;
    case dxbc::ProgramType::Geometry: return VKD3D_SHADER_VISIBILITY_GEOMETRY;
    case dxbc::ProgramType::Hull: return VKD3D_SHADER_VISIBILITY_HULL;
    case dxbc::ProgramType::Domain: return VKD3D_SHADER_VISIBILITY_DOMAIN;
    case dxbc::ProgramType::Compute: return VKD3D_SHADER_VISIBILITY_COMPUTE;
    }
    return VKD3D_SHADER_VISIBILITY_ALL;
}

uint32_t ReadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The first line of vkd3d-shader's messages, or the fallback when it gave none.
std::string FirstLine(const char* messages, const char* fallback)
{
    std::string line;
    if (messages)
    {
        const char* p = messages;
        while (*p == '\n' || *p == '\r')
            ++p;
        const char* end = std::strpbrk(p, "\r\n");
        line.assign(p, end ? size_t(end - p) : std::strlen(p));
    }
    return line.empty() ? fallback : line;
}

// What the program's declarations say that vkd3d-shader's scan does not: the size of each
// constant buffer and which UAVs are typed.
struct Declarations
{
    uint32_t constantBufferBytes[kConstantBufferSlots] = {};
    bool typedUav[kUavSlots] = {};
};

// The program's tokens are walked before vkd3d-shader sees them: it stops the process on some
// malformed programs instead of refusing them. Each instruction must fit the program; inputs and
// outputs are declared on registers of their kind with a mask that selects something; and the
// operands of the arithmetic, load and store instructions must fill their instruction exactly,
// naming temporaries that the one dcl_temps declared and resources, samplers, UAVs and constant
// buffers declared before them.
class ProgramWalk
{
public:
    ProgramWalk(dxbc::ProgramType stage, const uint8_t* program, uint32_t lengthInWords)
        : m_stage(stage), m_words(lengthInWords)
    {
        for (uint32_t i = 0; i < lengthInWords; ++i)
            m_words[i] = ReadWord(program + 4 * i);
    }

    // Null when the program may be handed on, else why not.
    const char* Run(Declarations* out)
    {
        const uint32_t end = uint32_t(m_words.size());
        uint32_t at = 2; // after the version and length tokens
        while (at < end)
        {
            // vkd3d-shader reads the opcode from the low 8 bits alone: an opcode field with more set
            // would be walked here as one instruction and translated there as another.
            const uint32_t opcode = m_words[at] & 0x7FF;
            if (opcode > kLastOpcode)
                return "an unknown opcode";
            if (const char* fault = StageOpcode(opcode))
                return fault;
            uint32_t length = (m_words[at] >> 24) & 0x7F;
            if (opcode == kOpCustomData)
                length = at + 1 < end ? m_words[at + 1] : 0;
            if (length == 0 || length > end - at || (opcode == kOpCustomData && length < 2))
                return "an instruction's length does not fit the program";
            const uint32_t last = at + length;
            uint32_t indices[2] = {};
            uint32_t count = 0;
            if (opcode == kOpDclTemps)
            {
                if (length != 2 || m_tempsDeclared || m_words[at + 1] > kMaxTemps)
                    return "dcl_temps of the wrong length, beyond 4096 registers, or twice";
                m_temps = m_words[at + 1];
                m_tempsDeclared = true;
            }
            else if (opcode >= kOpDclInput && opcode <= kOpDclOutputSiv)
            {
                if (length < 2 || !DeclarableInOut(opcode <= kOpDclInputPsSiv, (m_words[at + 1] >> 12) & 0xFF))
                    return "an input or output declared on a register of another kind";
                if (const char* fault = Components(m_words[at + 1]))
                    return fault;
                if ((m_words[at + 1] & 3) == 0)
                    return "an input or output declared with no components";
                if ((m_words[at + 1] & 3) == 2 && ((m_words[at + 1] >> 2) & 3) != 0)
                    return "an input or output declared otherwise than by a mask";
                const uint32_t declaredType = (m_words[at + 1] >> 12) & 0xFF;
                if ((declaredType == kRegInput || declaredType == kRegOutput) && (m_words[at + 1] & 3) != 2)
                    return "an input or output declared without its four components";
                // Every index of v# and o# (a geometry input's vertex, then its register) is small.
                const uint32_t token = m_words[at + 1];
                const uint32_t dimension = (token >> 20) & 3;
                if (((token >> 22) & 0x1FF) != 0 || dimension > length - 2)
                    return "an input or output declared with a malformed index";
                for (uint32_t d = 0; d < dimension; ++d)
                    if (m_words[at + 2 + d] >= kMaxInOutIndex)
                        return "an input or output register beyond 32";
                // The register, then the system value of the _sgv and _siv forms, and nothing more.
                const bool systemValue = opcode == 0x60 || opcode == 0x61 || opcode == 0x63 || opcode == 0x64 ||
                                         opcode == 0x66 || opcode == kOpDclOutputSiv;
                if (((token >> 31) == 0) && length != 2 + dimension + (systemValue ? 1 : 0))
                    return "an input or output declaration of the wrong length";
            }
            else if (opcode == kOpDclIndexRange)
            {
                // A range of inputs, outputs, control points or patch constants.
                const uint32_t type = length >= 2 ? (m_words[at + 1] >> 12) & 0xFF : ~0u;
                if (type != kRegInput && type != kRegOutput && (type < 0x19 || type > 0x1b))
                    return "an index range over registers that are no inputs or outputs";
            }
            else if (opcode == 0x9f || opcode == 0xa0)
            {
                // Thread-group shared memory (raw, structured) is declared on g# alone: on another
                // register it would retype that register for vkd3d-shader's later reads of it.
                if (length < 2 || ((m_words[at + 1] >> 12) & 0xFF) != kRegGroupShared)
                    return "thread-group shared memory declared on a register of another kind";
            }
            else if (opcode == kOpDclIndexableTemp)
            {
                if (length != 4 || m_words[at + 2] > kMaxTemps || m_words[at + 3] == 0 || m_words[at + 3] > 4)
                    return "an indexable temporary of a malformed size";
            }
            else if (const int kind = DeclaredKind(opcode); kind >= 0)
            {
                if (last - at < 2 || RegisterKind((m_words[at + 1] >> 12) & 0xFF) != kind)
                    return "a resource, sampler, UAV or constant buffer declared on a register of another kind";
                // Each of these declarations has one form; a longer one would hide the instructions
                // after it here while vkd3d-shader reads it as its form and compiles what follows.
                if (length != DeclarationLength(opcode) + (m_words[at + 1] >> 31))
                    return "a resource, sampler, UAV or constant buffer declaration of the wrong length";
                if (!FirstOperandIndices(at, last, indices, &count) || count != (kind == kKindConstantBuffer ? 2 : 1) ||
                    indices[0] >= kSlots[kind])
                    return "a declaration of a register beyond the device's slots";
                // A texture or typed UAV of no known shape is never made a descriptor, and a use
                // of it then stops vkd3d-shader.
                const uint32_t shape = (m_words[at] >> 11) & 0x1F;
                if ((opcode == 0x58 || opcode == kOpDclUavTyped) && (shape == 0 || shape > 10))
                    return "a resource or UAV declared of no known shape";
                m_declared[kind][indices[0]] = true;
                if (kind == kKindConstantBuffer)
                {
                    if (indices[1] > kMaxConstants)
                        return "a constant buffer beyond 4096 constants";
                    out->constantBufferBytes[indices[0]] = indices[1] * 16;
                }
                if (opcode == kOpDclUavTyped)
                    out->typedUav[indices[0]] = true;
            }
            else if (Plain(opcode))
            {
                uint32_t pos = at + 1;
                bool extended = (m_words[at] >> 31) != 0;
                while (extended && pos < last)
                    extended = (m_words[pos++] >> 31) != 0;
                uint32_t operand = 0;
                while (pos < last)
                {
                    const uint32_t operandType = (m_words[pos] >> 12) & 0xFF;
                    // Only the instructions with two results may discard one into null.
                    if (operandType == kRegNull && !TwoResults(opcode))
                        return "null where a result is needed";
                    if (const char* fault = OperandKind(opcode, operand, operandType))
                        return fault;
                    // A result selects its components by a mask, never by a swizzle.
                    if (Result(opcode, operand) && (m_words[pos] & 3) == 2 && ((m_words[pos] >> 2) & 3) != 0)
                        return "a result that selects its components otherwise than by a mask";
                    ++operand;
                    if (const char* fault = Operand(&pos, last, 0))
                        return fault;
                    if (Result(opcode, operand - 1) && !Writable(operandType))
                        return "a result written to a register that cannot be written";
                }
                if (pos != last)
                    return "an instruction's operands do not fill it";
            }
            at = last;
        }
        return nullptr;
    }

private:
    enum Kind
    {
        kKindConstantBuffer,
        kKindResource,
        kKindSampler,
        kKindUav,
        kKinds
    };
    static constexpr uint32_t kSlots[kKinds] = {kConstantBufferSlots, kShaderResourceSlots, kSamplerSlots, kUavSlots};

    // The kind of register a declaration opcode declares, or -1.
    static int DeclaredKind(uint32_t opcode)
    {
        switch (opcode)
        {
        case kOpDclConstantBuffer: return kKindConstantBuffer;
        case 0x58:
        case 0xa1:
        case 0xa2: return kKindResource; // typed, raw, structured
        case 0x5a: return kKindSampler;
        case kOpDclUavTyped:
        case 0x9d:
        case 0x9e: return kKindUav; // typed, raw, structured
        default: return -1;
        }
    }

    // The words of a declaration of DeclaredKind: the opcode, the register's operand token, its
    // indices (a constant buffer's slot and size), then a return type or a structure stride.
    static uint32_t DeclarationLength(uint32_t opcode)
    {
        switch (opcode)
        {
        case 0xa1:           // raw resource
        case 0x5a:           // sampler
        case 0x9d: return 3; // raw UAV
        default: return 4;   // constant buffer, typed and structured resources and UAVs
        }
    }

    static int RegisterKind(uint32_t type)
    {
        switch (type)
        {
        case 8: return kKindConstantBuffer;
        case 7: return kKindResource;
        case 6: return kKindSampler;
        case 30: return kKindUav;
        default: return -1;
        }
    }

    // Four components selected by a mask must select one at least; a selection mode is one of three.
    static const char* Components(uint32_t token)
    {
        const uint32_t components = token & 3;
        if (components == 3)
            return "an operand of an unknown component count";
        if (components == 2)
        {
            const uint32_t mode = (token >> 2) & 3;
            if (mode == 3)
                return "an operand of an unknown selection mode";
            if (mode == 0 && ((token >> 4) & 0xF) == 0)
                return "an operand with an empty component mask";
        }
        return nullptr;
    }

    // The register types an input or output declaration may name.
    static bool DeclarableInOut(bool input, uint32_t type)
    {
        if (input) // v#, vPrim, the hull and domain inputs, the compute and instance identifiers
            return type == 1 || type == 0xb || (type >= 0x16 && type <= 0x1c) || (type >= 0x20 && type <= 0x25);
        return type == 2 || type == 0xc || type == 0xf || type == 0x26 || type == 0x27; // o#, depth, mask
    }

    // imul, sincos, udiv, umul, uaddc, usubb, swapc, and the atomics that return the old value.
    static bool TwoResults(uint32_t opcode)
    {
        return opcode == 0x26 || opcode == 0x4d || opcode == 0x4e || opcode == 0x51 || opcode == 0x84 ||
               opcode == 0x85 || opcode == 0x8e || (opcode >= 0xb1 && opcode <= 0xbd);
    }

    // What an operand of a plain instruction must be where vkd3d-shader reads it as one register
    // of a kind: it looks a resource or sampler up among the declared ones of its kind and stops
    // when it is not there, and it evaluates an attribute only from an input register (an
    // immediate there trips an assertion).
    enum OperandNeed : uint8_t
    {
        kNeedTexture,
        kNeedSampler,
        kNeedTextureOrUav,
        kNeedTextureOrRasterizer,
        kNeedUav,
        kNeedUavOrShared,
        kNeedTextureUavOrShared,
        kNeedInput,
    };
    struct OperandRule
    {
        uint8_t firstOpcode; // the rule holds for the opcodes firstOpcode..lastOpcode
        uint8_t lastOpcode;
        uint8_t operand; // counted from 0, results included
        OperandNeed need;
    };
    // Every operand not named here may be any register or immediate the operand walk accepts.
    static constexpr OperandRule kOperandRules[] = {
        {0x45, 0x4a, 2, kNeedTexture},             // sample, _c, _c_lz, _l, _d, _b
        {0x45, 0x4a, 3, kNeedSampler},             //
        {0x6c, 0x6d, 2, kNeedTexture},             // lod, gather4
        {0x6c, 0x6d, 3, kNeedSampler},             //
        {0x7e, 0x7e, 2, kNeedTexture},             // gather4_c
        {0x7e, 0x7e, 3, kNeedSampler},             //
        {0x7f, 0x80, 3, kNeedTexture},             // gather4_po, gather4_po_c
        {0x7f, 0x80, 4, kNeedSampler},             //
        {0x2d, 0x2e, 2, kNeedTexture},             // ld, ld_ms
        {0x3d, 0x3d, 2, kNeedTextureOrUav},        // resinfo
        {0x79, 0x79, 1, kNeedTextureOrUav},        // bufinfo
        {0x6e, 0x6f, 1, kNeedTextureOrRasterizer}, // sample_pos, sample_info
        {0xa3, 0xa3, 2, kNeedUav},                 // ld_uav_typed
        {0xa4, 0xa4, 0, kNeedUav},                 // store_uav_typed
        {0xa5, 0xa5, 2, kNeedTextureUavOrShared},  // ld_raw
        {0xa7, 0xa7, 3, kNeedTextureUavOrShared},  // ld_structured
        {0xa6, 0xa6, 0, kNeedUavOrShared},         // store_raw
        {0xa8, 0xa8, 0, kNeedUavOrShared},         // store_structured
        {0xa9, 0xb0, 0, kNeedUavOrShared},         // the atomics
        {0xb1, 0xb2, 1, kNeedUav},                 // imm_atomic_alloc, _consume
        {0xb3, 0xbd, 1, kNeedUavOrShared},         // the atomics that return the old value
        {0xcb, 0xcd, 1, kNeedInput},               // eval_snapped, eval_sample_index, eval_centroid
    };

    static bool Meets(OperandNeed need, uint32_t type)
    {
        const bool texture = type == kRegResource;
        const bool uav = type == kRegUav;
        switch (need)
        {
        case kNeedTexture: return texture;
        case kNeedSampler: return type == kRegSampler;
        case kNeedTextureOrUav: return texture || uav;
        case kNeedTextureOrRasterizer: return texture || type == kRegRasterizer;
        case kNeedUav: return uav;
        case kNeedUavOrShared: return uav || type == kRegGroupShared;
        case kNeedTextureUavOrShared: return texture || uav || type == kRegGroupShared;
        case kNeedInput: return type == kRegInput;
        }
        return false;
    }

    // Null when the operand's register is of a kind the instruction may name there, else why not.
    static const char* OperandKind(uint32_t opcode, uint32_t operand, uint32_t type)
    {
        for (const OperandRule& rule : kOperandRules)
        {
            if (opcode < rule.firstOpcode || opcode > rule.lastOpcode || operand != rule.operand ||
                Meets(rule.need, type))
                continue;
            return rule.need == kNeedInput ? "an attribute evaluated from no input register (an immediate, say)"
                                           : "a resource, sampler or UAV operand of another kind of register";
        }
        return nullptr;
    }

    // The phases and declarations of hull programs, and the geometry declarations, only in programs
    // of their stage: vkd3d-shader stops on them elsewhere.
    const char* StageOpcode(uint32_t opcode) const
    {
        const bool hull = m_stage == dxbc::ProgramType::Hull;
        const bool domain = m_stage == dxbc::ProgramType::Domain;
        const bool geometry = m_stage == dxbc::ProgramType::Geometry;
        const bool hullOnly =
            (opcode >= 0x71 && opcode <= 0x74) || opcode == 0x94 || (opcode >= 0x96 && opcode <= 0x9a);
        const bool tessellation = opcode == 0x93 || opcode == 0x95;
        const bool geometryOnly = (opcode >= 0x5c && opcode <= 0x5e) || opcode == 0x8f || opcode == 0xce;
        if ((hullOnly && !hull) || (tessellation && !hull && !domain) || (geometryOnly && !geometry))
            return "an instruction of another stage's programs";
        return nullptr;
    }

    // Whether an operand of a plain instruction is a result written through a mask: the first
    // (the first two of the instructions with two), except for flow control, which writes nothing,
    // and the stores and atomics, whose first operand is the UAV or shared memory written.
    static bool Result(uint32_t opcode, uint32_t operand)
    {
        switch (opcode)
        {
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x08: // breakc, call, callc, case, continuec
        case 0x0d:
        case 0x1f:
        case 0x2c:
        case 0x3f:
        case 0x4c: // discard, if, label, retc, switch
        case 0xa4:
        case 0xa6:
        case 0xa8: // the stores
            return false;
        default: break;
        }
        if (opcode >= 0xa9 && opcode <= 0xb0) // atomics
            return false;
        if (opcode >= 0xb1 && opcode <= 0xbd) // atomics that return the old value into a register
            return operand == 0;
        return operand == 0 || (operand == 1 && TwoResults(opcode));
    }

    // Temporaries, outputs (depth and coverage among them) and null take results.
    static bool Writable(uint32_t type)
    {
        return type == kRegTemp || type == kRegOutput || type == kRegIndexableTemp || type == 0xc || type == kRegNull ||
               type == 0xf || type == 0x26 || type == 0x27;
    }

    static bool Plain(uint32_t opcode)
    {
        return (opcode <= 0x57 && opcode != kOpCustomData) || (opcode >= 0x6c && opcode <= 0x6f) ||
               (opcode >= 0x79 && opcode <= 0x8e) || (opcode >= 0xa3 && opcode <= 0xbd) ||
               (opcode >= 0xbf && opcode <= 0xcd);
    }

    bool FirstOperandIndices(uint32_t at, uint32_t last, uint32_t* indices, uint32_t* count) const
    {
        if (last - at < 2)
            return false;
        const uint32_t token = m_words[at + 1];
        uint32_t pos = at + 2;
        bool extended = (token >> 31) != 0;
        while (extended && pos < last)
            extended = (m_words[pos++] >> 31) != 0;
        const uint32_t dimension = (token >> 20) & 3;
        if (dimension > 2 || ((token >> 22) & 0x1FF) != 0) // only immediate indices
            return false;
        for (uint32_t d = 0; d < dimension; ++d)
        {
            if (pos >= last)
                return false;
            indices[d] = m_words[pos++];
        }
        *count = dimension;
        return true;
    }

    const char* Operand(uint32_t* pos, uint32_t last, int depth)
    {
        if (*pos >= last)
            return "an operand runs past its instruction";
        const uint32_t token = m_words[(*pos)++];
        const uint32_t components = token & 3;
        const uint32_t type = (token >> 12) & 0xFF;
        const uint32_t dimension = (token >> 20) & 3;
        // vkd3d-shader reads one extended token of an operand, never a chain of them.
        if ((token >> 31) != 0)
        {
            if (*pos >= last)
                return "an operand runs past its instruction";
            if ((m_words[(*pos)++] >> 31) != 0)
                return "an operand with more than one extended token";
        }
        // Temporaries, inputs, outputs and indexable temporaries have components to select.
        if (type <= kRegIndexableTemp && components == 0)
            return "a register operand with no components";
        // Immediates carry their values, with no mask (four-component ones in mask mode, mask 0).
        // vkd3d-shader reads a register type it does not handle (64-bit immediates, labels,
        // streams and the class-linkage registers among them) as a temporary, and then stops.
        if (type > kLastRegisterType || type == kRegImmediate64 || type == 0xa || (type >= 0x10 && type <= 0x15) ||
            type == 0x1d)
            return "an operand of an unknown register type";
        if (type != kRegImmediate32 && type != kRegImmediate64)
            if (const char* fault = Components(token))
                return fault;
        if (type == kRegImmediate32 || type == kRegImmediate64)
        {
            const uint32_t values = (components == 1 ? 1 : components == 2 ? 4 : 0) * (type == kRegImmediate64 ? 2 : 1);
            if (values == 0 || dimension != 0 || values > last - *pos)
                return "a malformed immediate";
            *pos += values;
            return nullptr;
        }
        if (type == kRegTemp && dimension != 1)
            return "a temporary register without its one index";
        // A constant buffer is named by its slot and the constant, the others of their kind by slot.
        if (const int kind = RegisterKind(type); kind >= 0 && dimension != (kind == kKindConstantBuffer ? 2u : 1u))
            return "a resource, sampler, UAV or constant buffer named without its indices";
        for (uint32_t d = 0; d < dimension; ++d)
        {
            // An immediate, a relative, or an immediate plus a relative index: vkd3d-shader reads
            // two bits of the form and no 64-bit index, so it would read another form for the others.
            const uint32_t representation = (token >> (22 + 3 * d)) & 7;
            if (representation != 0 && representation != 2 && representation != 3)
                return "an operand index of an unknown form";
            const uint32_t words = representation == 2 ? 0 : 1;
            if (words > last - *pos)
                return "an operand runs past its instruction";
            if ((type == kRegInput || type == kRegOutput) && words == 1 && m_words[*pos] >= kMaxInOutIndex)
                return "an input or output register beyond 32";
            if (type == kRegTemp && representation == 0 && m_words[*pos] >= m_temps)
                return "a temporary register beyond those dcl_temps declares";
            if (const int kind = RegisterKind(type); kind >= 0 && d == 0)
            {
                if (representation != 0)
                    return "a relative index where none may be";
                if (m_words[*pos] >= kSlots[kind] || !m_declared[kind][m_words[*pos]])
                    return "a resource, sampler, UAV or constant buffer used but not declared";
            }
            *pos += words;
            if (representation >= 2)
            {
                if (type == kRegTemp || depth > 0)
                    return "a relative index where none may be";
                if (const char* fault = Operand(pos, last, depth + 1))
                    return fault;
            }
        }
        return nullptr;
    }

    dxbc::ProgramType m_stage;
    std::vector<uint32_t> m_words;
    uint32_t m_temps = 0;
    bool m_tempsDeclared = false;
    std::vector<bool> m_declared[kKinds] = {std::vector<bool>(kConstantBufferSlots),
                                            std::vector<bool>(kShaderResourceSlots), std::vector<bool>(kSamplerSlots),
                                            std::vector<bool>(kUavSlots)};
};

struct ScanResult
{
    vkd3d_shader_scan_descriptor_info info = {};
    bool scanned = false;
    ~ScanResult()
    {
        if (scanned)
            vkd3d_shader_free_scan_descriptor_info(&info);
    }
};

vkd3d_shader_compile_info CompileInfo(const void* bytecode, size_t length, const void* next)
{
    vkd3d_shader_compile_info info = {};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.next = next;
    info.source.code = bytecode;
    info.source.size = length;
    info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
    info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
    info.log_level = VKD3D_SHADER_LOG_ERROR;
    return info;
}

bool CopySignature(const vkd3d_shader_signature& signature, std::vector<SignatureInput>* out)
{
    out->clear();
    for (unsigned i = 0; i < signature.element_count; ++i)
    {
        const vkd3d_shader_signature_element& e = signature.elements[i];
        SignatureInput input;
        input.semantic = e.semantic_name ? e.semantic_name : "";
        input.semanticIndex = e.semantic_index;
        input.reg = e.register_index;
        input.systemValue = uint32_t(e.sysval_semantic);
        input.componentType = uint32_t(e.component_type);
        input.mask = uint8_t(e.mask);
        input.usedMask = uint8_t(e.used_mask);
        out->push_back(std::move(input));
    }
    return true;
}

// vkd3d-shader gives every signature element's register a type of its own (float, int or uint) and
// stops the process on an element of none: the signatures it reads are checked first.
const char* CheckSignatures(const dxbc::ContainerView& container)
{
    constexpr uint32_t kPatchConstantSignature = dxbc::FourCC('P', 'C', 'S', 'G');
    for (uint32_t i = 0; i < container.chunkCount; ++i)
    {
        const dxbc::ChunkView chunk = container.Chunk(i);
        if (chunk.fourCC != dxbc::kInputSignature && chunk.fourCC != dxbc::kOutputSignature &&
            chunk.fourCC != dxbc::kInputSignature1 && chunk.fourCC != kPatchConstantSignature)
            continue;
        dxbc::SignatureView signature;
        if (const dxbc::SignatureFault fault = dxbc::ReadSignature(chunk, &signature);
            fault != dxbc::SignatureFault::None)
            return dxbc::DescribeSignatureFault(fault);
        for (uint32_t e = 0; e < signature.count; ++e)
        {
            const uint32_t type = signature.Element(e).componentType;
            if (type < 1 || type > 3)
                return "a signature element whose component type is not float, int or uint";
        }
    }
    return nullptr;
}

// Builds the translation, or names why the blob is refused.
bool TranslateBlob(dxbc::ProgramType stage, const void* bytecode, size_t length, TranslatedShader* shader,
                   std::string* why)
{
    if (const char* refusal = d3d11rec::CheckShaderBytecode(stage, bytecode, length))
    {
        *why = refusal;
        return false;
    }
    dxbc::ContainerView container;
    dxbc::ReadContainer(static_cast<const uint8_t*>(bytecode), length, &container);
    dxbc::ProgramView program;
    dxbc::ReadProgram(container, &program);
    dxbc::ChunkView code;
    if (!container.Find(dxbc::kShaderModel5, &code))
        container.Find(dxbc::kShaderModel4, &code);
    uint32_t programs = 0;
    for (uint32_t i = 0; i < container.chunkCount; ++i)
    {
        const uint32_t fourCC = container.Chunk(i).fourCC;
        programs += fourCC == dxbc::kShaderModel4 || fourCC == dxbc::kShaderModel5 ? 1 : 0;
    }
    if (programs != 1)
    {
        *why = "a container of more than one program";
        return false;
    }
    if (const char* fault = CheckSignatures(container))
    {
        *why = fault;
        return false;
    }
    Declarations declarations;
    if (const char* fault = ProgramWalk(stage, code.data, program.lengthInWords).Run(&declarations))
    {
        *why = fault;
        return false;
    }

    // The registers the program uses.
    ScanResult scan;
    scan.info.type = VKD3D_SHADER_STRUCTURE_TYPE_SCAN_DESCRIPTOR_INFO;
    const vkd3d_shader_compile_info scanInfo = CompileInfo(bytecode, length, &scan.info);
    char* messages = nullptr;
    const int scanned = vkd3d_shader_scan(&scanInfo, &messages);
    scan.scanned = scanned >= 0;
    if (scanned < 0)
    {
        *why = "translation refused: " + FirstLine(messages, "the program cannot be read");
        vkd3d_shader_free_messages(messages);
        return false;
    }
    vkd3d_shader_free_messages(messages);

    shader->stage = stage;
    shader->descriptorSet = DescriptorSetOf(stage);
    std::vector<vkd3d_shader_resource_binding> bindings;
    std::vector<vkd3d_shader_uav_counter_binding> counters;
    const vkd3d_shader_visibility visibility = VisibilityOf(stage);
    for (unsigned i = 0; i < scan.info.descriptor_count; ++i)
    {
        const vkd3d_shader_descriptor_info& d = scan.info.descriptors[i];
        const bool buffer = d.resource_type == VKD3D_SHADER_RESOURCE_BUFFER;
        ShaderBinding binding;
        binding.reg = d.register_index;
        uint32_t slots = 0;
        uint32_t flags = 0;
        switch (d.type)
        {
        case VKD3D_SHADER_DESCRIPTOR_TYPE_CBV:
            binding.registerClass = RegisterClass::ConstantBuffer;
            binding.kind = DescriptorKind::DynamicUniformBuffer;
            slots = kConstantBufferSlots;
            flags = VKD3D_SHADER_BINDING_FLAG_BUFFER;
            break;
        case VKD3D_SHADER_DESCRIPTOR_TYPE_SRV:
            binding.registerClass = RegisterClass::ShaderResource;
            binding.kind = buffer ? DescriptorKind::UniformTexelBuffer : DescriptorKind::SampledImage;
            slots = kShaderResourceSlots;
            flags = buffer ? VKD3D_SHADER_BINDING_FLAG_BUFFER : VKD3D_SHADER_BINDING_FLAG_IMAGE;
            break;
        case VKD3D_SHADER_DESCRIPTOR_TYPE_SAMPLER:
            // vkd3d-shader matches a sampler's binding only when it carries the image flag.
            binding.registerClass = RegisterClass::Sampler;
            binding.kind = DescriptorKind::Sampler;
            slots = kSamplerSlots;
            flags = VKD3D_SHADER_BINDING_FLAG_IMAGE;
            break;
        case VKD3D_SHADER_DESCRIPTOR_TYPE_UAV:
            binding.registerClass = RegisterClass::UnorderedAccess;
            binding.kind = buffer ? DescriptorKind::StorageTexelBuffer : DescriptorKind::StorageImage;
            slots = kUavSlots;
            flags = buffer ? VKD3D_SHADER_BINDING_FLAG_BUFFER : VKD3D_SHADER_BINDING_FLAG_IMAGE;
            break;
        default: *why = "the program uses an unknown kind of descriptor"; return false;
        }
        if (d.register_space != 0 || d.count != 1 || d.register_index >= slots)
        {
            *why = "register " + std::to_string(d.register_index) + " of its class is beyond the device's slots";
            return false;
        }
        if (binding.registerClass == RegisterClass::UnorderedAccess &&
            (d.flags & VKD3D_SHADER_DESCRIPTOR_INFO_FLAG_UAV_READ) && declarations.typedUav[d.register_index])
        {
            *why = "typed UAV u" + std::to_string(d.register_index) +
                   " is loaded from, which needs a format the bytecode does not give; refused";
            return false;
        }
        if (binding.registerClass == RegisterClass::ConstantBuffer)
            binding.constantBufferBytes = declarations.constantBufferBytes[d.register_index];
        binding.binding = BindingOf(binding.registerClass, binding.reg);
        shader->bindings.push_back(binding);

        vkd3d_shader_resource_binding mapped = {};
        mapped.type = d.type;
        mapped.register_space = 0;
        mapped.register_index = d.register_index;
        mapped.shader_visibility = visibility;
        mapped.flags = flags;
        mapped.binding = {shader->descriptorSet, binding.binding, 1};
        bindings.push_back(mapped);

        if (binding.registerClass == RegisterClass::UnorderedAccess &&
            (d.flags & VKD3D_SHADER_DESCRIPTOR_INFO_FLAG_UAV_COUNTER))
        {
            ShaderBinding counter;
            counter.registerClass = RegisterClass::UavCounter;
            counter.reg = d.register_index;
            counter.kind = DescriptorKind::StorageTexelBuffer;
            counter.binding = BindingOf(RegisterClass::UavCounter, d.register_index);
            shader->bindings.push_back(counter);
            vkd3d_shader_uav_counter_binding mappedCounter = {};
            mappedCounter.register_index = d.register_index;
            mappedCounter.shader_visibility = visibility;
            mappedCounter.binding = {shader->descriptorSet, counter.binding, 1};
            counters.push_back(mappedCounter);
        }
    }
    std::sort(shader->bindings.begin(), shader->bindings.end(),
              [](const ShaderBinding& a, const ShaderBinding& b) { return a.binding < b.binding; });

    if (stage == dxbc::ProgramType::Vertex && !ParseInputSignature(bytecode, length, &shader->inputs, why))
        return false;

    vkd3d_shader_spirv_target_info target = {};
    target.type = VKD3D_SHADER_STRUCTURE_TYPE_SPIRV_TARGET_INFO;
    target.entry_point = "main";
    target.environment = VKD3D_SHADER_SPIRV_ENVIRONMENT_VULKAN_1_0;
    vkd3d_shader_interface_info interfaceInfo = {};
    interfaceInfo.type = VKD3D_SHADER_STRUCTURE_TYPE_INTERFACE_INFO;
    interfaceInfo.next = &target;
    interfaceInfo.bindings = bindings.data();
    interfaceInfo.binding_count = unsigned(bindings.size());
    interfaceInfo.uav_counters = counters.data();
    interfaceInfo.uav_counter_count = unsigned(counters.size());
    const vkd3d_shader_compile_info compileInfo = CompileInfo(bytecode, length, &interfaceInfo);
    vkd3d_shader_code spirv = {};
    messages = nullptr;
    const int compiled = vkd3d_shader_compile(&compileInfo, &spirv, &messages);
    if (compiled < 0)
    {
        *why = "translation refused: " + FirstLine(messages, "vkd3d-shader gave no reason");
        vkd3d_shader_free_messages(messages);
        return false;
    }
    vkd3d_shader_free_messages(messages);
    const bool whole =
        spirv.size >= 4 && spirv.size % 4 == 0 && ReadWord(static_cast<const uint8_t*>(spirv.code)) == kSpirvMagic;
    if (whole)
    {
        shader->spirv.resize(spirv.size / 4);
        std::memcpy(shader->spirv.data(), spirv.code, spirv.size);
    }
    vkd3d_shader_free_shader_code(&spirv);
    if (!whole)
    {
        *why = "translation gave no SPIR-V module";
        return false;
    }
    return true;
}

uint64_t KeyOf(const uint8_t* bytes)
{
    uint64_t low, high;
    std::memcpy(&low, bytes + 4, sizeof(low));
    std::memcpy(&high, bytes + 12, sizeof(high));
    return low ^ (high * 0x9E3779B97F4A7C15ull);
}

} // namespace

uint32_t DescriptorSetOf(dxbc::ProgramType stage)
{
    switch (stage)
    {
    case dxbc::ProgramType::Vertex: return 0;
    case dxbc::ProgramType::Hull: return 1;
    case dxbc::ProgramType::Domain: return 2;
    case dxbc::ProgramType::Geometry: return 3;
    case dxbc::ProgramType::Pixel: return 4;
    case dxbc::ProgramType::Compute: return 0;
    }
    return 0;
}

uint32_t BindingOf(RegisterClass registerClass, uint32_t reg)
{
    switch (registerClass)
    {
    case RegisterClass::ConstantBuffer: return kConstantBufferBindingBase + reg;
    case RegisterClass::ShaderResource: return kShaderResourceBindingBase + reg;
    case RegisterClass::Sampler: return kSamplerBindingBase + reg;
    case RegisterClass::UnorderedAccess: return kUavBindingBase + reg;
    case RegisterClass::UavCounter: return kUavCounterBindingBase + reg;
    }
    return kBindingsPerSet;
}

bool ParseInputSignature(const void* bytecode, size_t length, std::vector<SignatureInput>* out, std::string* why)
{
    out->clear();
    if (!bytecode || length == 0)
    {
        if (why)
            *why = "no shader bytecode";
        return false;
    }
    vkd3d_shader_code code = {bytecode, length};
    vkd3d_shader_signature signature = {};
    char* messages = nullptr;
    const int result = vkd3d_shader_parse_input_signature(&code, &signature, &messages);
    if (result < 0)
    {
        if (why)
            *why = "input signature refused: " + FirstLine(messages, "it cannot be read");
        vkd3d_shader_free_messages(messages);
        return false;
    }
    vkd3d_shader_free_messages(messages);
    CopySignature(signature, out);
    vkd3d_shader_free_shader_signature(&signature);
    return true;
}

ShaderTranslator::ShaderTranslator()
{
    // vkd3d-shader writes its own notes ("fixme:" lines) to stderr unless told not to; a refusal is
    // reported here, in one line, instead. A developer who sets the variable still sees them.
    setenv("VKD3D_SHADER_DEBUG", "none", 0);
}

ShaderTranslator::~ShaderTranslator() = default;

HRESULT ShaderTranslator::Translate(dxbc::ProgramType stage, const void* bytecode, size_t length,
                                    const TranslatedShader** out, std::string* why)
{
    *out = nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(bytecode);
    std::string reason;
    if (bytes && length >= dxbc::kHeaderSize)
    {
        const uint64_t key = KeyOf(bytes);
        std::lock_guard<std::mutex> hold(m_lock);
        const auto range = m_entries.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
        {
            const Entry& entry = *it->second;
            if (entry.bytes.size() != length || std::memcmp(entry.bytes.data(), bytes, length) != 0)
                continue;
            if (entry.shader.stage == stage)
            {
                *out = &entry.shader;
                return S_OK;
            }
            reason = std::string("a ") + StageName(entry.shader.stage) + " program given where a " + StageName(stage) +
                     " shader is created";
            break;
        }
    }
    if (reason.empty())
    {
        auto entry = std::make_unique<Entry>();
        bool translated;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_translations;
        }
        translated = TranslateBlob(stage, bytecode, length, &entry->shader, &reason);
        if (translated)
        {
            entry->bytes.assign(bytes, bytes + length);
            std::lock_guard<std::mutex> hold(m_lock);
            // Another thread may have translated the same bytes meanwhile: keep the first.
            const uint64_t key = KeyOf(bytes);
            const auto range = m_entries.equal_range(key);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second->bytes == entry->bytes)
                {
                    *out = &it->second->shader;
                    return S_OK;
                }
            *out = &entry->shader;
            m_entries.emplace(key, std::move(entry));
            return S_OK;
        }
    }
    std::fprintf(stderr, "vulkan shader: %s shader refused: %s\n", StageName(stage), reason.c_str());
    if (why)
        *why = reason;
    return E_INVALIDARG;
}

size_t ShaderTranslator::CachedCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

uint64_t ShaderTranslator::TranslationCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_translations;
}

} // namespace vkshader
