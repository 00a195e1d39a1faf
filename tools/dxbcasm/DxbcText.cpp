#include "DxbcText.h"

#include "DxbcContainer.h"
#include "DxbcSignature.h"
#include "DxbcTokens.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace dxbcasm
{
namespace
{

// Register types beyond those the test shaders use.
constexpr uint32_t kRegNull = 13;
constexpr uint32_t kRegUav = 30;
constexpr uint32_t kRegThreadId = 32;
constexpr uint32_t kRegThreadGroupId = 33;
constexpr uint32_t kRegThreadIdInGroup = 34;
constexpr uint32_t kRegThreadIdInGroupFlattened = 36;

constexpr uint32_t kSaturate = 1u << 13;
constexpr uint32_t kExtendedOperand = 1u << 31;
constexpr uint32_t kModifierNegate = (1u << 6) | 1u; // modifier token (type 1), negate
constexpr uint32_t kMaxRegisterIndex = 0xFFFF;

enum class StageMask : uint8_t
{
    Pixel = 1,
    Vertex = 2,
    Geometry = 4,
    Compute = 8,
    Any = 15,
};

uint8_t StageBit(Stage stage)
{
    switch (stage)
    {
    case Stage::Pixel: return uint8_t(StageMask::Pixel);
    case Stage::Vertex: return uint8_t(StageMask::Vertex);
    case Stage::Geometry: return uint8_t(StageMask::Geometry);
    case Stage::Compute: return uint8_t(StageMask::Compute);
    }
    return 0;
}

// Arithmetic, conversions, comparisons, loads and stores: how many destinations and sources each takes.
struct InstructionInfo
{
    const char* name;
    uint32_t opcode;
    uint8_t destinations;
    uint8_t sources;
    uint8_t stages;
    uint32_t controls = 0; // opcode-token bits the instruction always carries
};

constexpr uint8_t kAny = uint8_t(StageMask::Any);
constexpr uint8_t kPixelOnly = uint8_t(StageMask::Pixel);
// The test of the conditional flow instructions: their source's bits are non-zero (else zero).
constexpr uint32_t kTestNonZero = 1u << 18;

const InstructionInfo kInstructions[] = {
    {"add", 0x00, 1, 2, kAny},
    {"and", 0x01, 1, 2, kAny},
    {"div", 0x0e, 1, 2, kAny},
    {"dp2", 0x0f, 1, 2, kAny},
    {"dp3", 0x10, 1, 2, kAny},
    {"dp4", 0x11, 1, 2, kAny},
    {"eq", 0x18, 1, 2, kAny},
    {"eval_centroid", 0xcd, 1, 1, kPixelOnly},
    {"eval_sample_index", 0xcc, 1, 2, kPixelOnly},
    {"exp", 0x19, 1, 1, kAny},
    {"frc", 0x1a, 1, 1, kAny},
    {"ftoi", 0x1b, 1, 1, kAny},
    {"ftou", 0x1c, 1, 1, kAny},
    {"ge", 0x1d, 1, 2, kAny},
    {"iadd", 0x1e, 1, 2, kAny},
    {"ieq", 0x20, 1, 2, kAny},
    {"ige", 0x21, 1, 2, kAny},
    {"ilt", 0x22, 1, 2, kAny},
    {"imad", 0x23, 1, 3, kAny},
    {"imax", 0x24, 1, 2, kAny},
    {"imin", 0x25, 1, 2, kAny},
    {"imul", 0x26, 2, 2, kAny},
    {"ine", 0x27, 1, 2, kAny},
    {"ineg", 0x28, 1, 1, kAny},
    {"ishl", 0x29, 1, 2, kAny},
    {"ishr", 0x2a, 1, 2, kAny},
    {"itof", 0x2b, 1, 1, kAny},
    {"ld", 0x2d, 1, 2, kAny},
    {"log", 0x2f, 1, 1, kAny},
    {"lt", 0x31, 1, 2, kAny},
    {"mad", 0x32, 1, 3, kAny},
    {"min", 0x33, 1, 2, kAny},
    {"max", 0x34, 1, 2, kAny},
    {"mov", 0x36, 1, 1, kAny},
    {"movc", 0x37, 1, 3, kAny},
    {"mul", 0x38, 1, 2, kAny},
    {"ne", 0x39, 1, 2, kAny},
    {"not", 0x3b, 1, 1, kAny},
    {"or", 0x3c, 1, 2, kAny},
    {"ret", 0x3e, 0, 0, kAny},
    {"rsq", 0x44, 1, 1, kAny},
    {"sample", 0x45, 1, 3, kPixelOnly},
    {"sqrt", 0x4b, 1, 1, kAny},
    {"udiv", 0x4e, 2, 2, kAny},
    {"ult", 0x4f, 1, 2, kAny},
    {"uge", 0x50, 1, 2, kAny},
    {"umul", 0x51, 2, 2, kAny},
    {"umad", 0x52, 1, 3, kAny},
    {"umax", 0x53, 1, 2, kAny},
    {"umin", 0x54, 1, 2, kAny},
    {"ushr", 0x55, 1, 2, kAny},
    {"utof", 0x56, 1, 1, kAny},
    {"xor", 0x57, 1, 2, kAny},
    {"ld_uav_typed", 0xa3, 1, 2, kAny},
    {"store_uav_typed", 0xa4, 1, 2, kAny},
    {"ld_raw", 0xa5, 1, 2, kAny},
    {"store_raw", 0xa6, 1, 2, kAny},
    {"ld_structured", 0xa7, 1, 3, kAny},
    {"store_structured", 0xa8, 1, 3, kAny},
    {"round_ne", 0x40, 1, 1, kAny},
    {"f32tof16", 0x82, 1, 1, kAny},
    {"bufinfo", 0x79, 1, 1, kAny},
    // Flow control: blocks, loops and conditional exits, testing one component of their source.
    {"if_z", 0x1f, 0, 1, kAny},
    {"if_nz", 0x1f, 0, 1, kAny, kTestNonZero},
    {"else", 0x12, 0, 0, kAny},
    {"endif", 0x15, 0, 0, kAny},
    {"loop", 0x30, 0, 0, kAny},
    {"endloop", 0x16, 0, 0, kAny},
    {"break", 0x02, 0, 0, kAny},
    {"breakc_z", 0x03, 0, 1, kAny},
    {"breakc_nz", 0x03, 0, 1, kAny, kTestNonZero},
    {"retc_z", 0x3f, 0, 1, kAny},
    {"retc_nz", 0x3f, 0, 1, kAny, kTestNonZero},
    // Atomic adds into an unordered-access view at an address: without and with the old value.
    {"atomic_iadd", 0xad, 1, 2, kAny},
    {"imm_atomic_iadd", 0xb4, 2, 2, kAny},
};

struct NamedValue
{
    const char* name;
    uint32_t value;
};

// Resource and UAV dimensions (controls bits 11-15).
const NamedValue kDimensions[] = {
    {"buffer", 1},      {"texture1d", 2},      {"texture2d", 3},      {"texture3d", 5},
    {"texturecube", 6}, {"texture1darray", 7}, {"texture2darray", 8},
};

// System values of declarations (the token after the operand).
const NamedValue kDeclarationNames[] = {
    {"position", 1},
    {"clip_distance", 2},
    {"cull_distance", 3},
    {"rendertarget_array_index", 4},
    {"viewport_array_index", 5},
    {"vertex_id", 6},
    {"primitive_id", 7},
    {"instance_id", 8},
    {"is_front_face", 9},
    {"sample_index", 10},
};

// Signature system values, from the semantic's name (render targets have none).
const NamedValue kSignatureSystemValues[] = {
    {"SV_POSITION", 1},           {"SV_CLIPDISTANCE", 2}, {"SV_CULLDISTANCE", 3}, {"SV_RENDERTARGETARRAYINDEX", 4},
    {"SV_VIEWPORTARRAYINDEX", 5}, {"SV_VERTEXID", 6},     {"SV_PRIMITIVEID", 7},  {"SV_INSTANCEID", 8},
    {"SV_ISFRONTFACE", 9},        {"SV_SAMPLEINDEX", 10},
};

const NamedValue kReturnTypes[] = {{"unorm", 1}, {"snorm", 2}, {"sint", 3}, {"uint", 4}, {"float", 5}};

const NamedValue kSamplerModes[] = {{"mode_default", 0}, {"mode_comparison", 1}, {"mode_mono", 2}};

const NamedValue kComponentTypes[] = {
    {"float", kComponentFloat32}, {"uint", kComponentUint32}, {"int", kComponentSint32}};

template <size_t N>
std::optional<uint32_t> Lookup(const NamedValue (&table)[N], std::string_view name)
{
    for (const NamedValue& entry : table)
        if (name == entry.name)
            return entry.value;
    return std::nullopt;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// Splits at commas outside parentheses.
std::vector<std::string_view> SplitOperands(std::string_view s)
{
    std::vector<std::string_view> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            --depth;
        else if (s[i] == ',' && depth == 0)
        {
            out.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    out.push_back(Trim(s.substr(start)));
    return out;
}

// Splits at blanks.
std::vector<std::string_view> SplitWords(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size())
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool ParseUnsigned(std::string_view text, uint32_t* value)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFu)
        return false;
    *value = uint32_t(v);
    return true;
}

// A component letter (x, y, z, w or r, g, b, a) as 0-3, or -1.
int ComponentIndex(char c)
{
    switch (c)
    {
    case 'x':
    case 'r': return 0;
    case 'y':
    case 'g': return 1;
    case 'z':
    case 'b': return 2;
    case 'w':
    case 'a': return 3;
    default: return -1;
    }
}

enum class Role
{
    Destination,
    Source,
    Declaration, // the register a declaration names: no components for t, s, u
};

class Assembler
{
public:
    bool Run(std::string_view text, std::vector<uint8_t>* blob, std::string* error)
    {
        size_t at = 0;
        while (at <= text.size())
        {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            ++m_line;
            if (!Line(text.substr(at, end - at)))
            {
                *error = "line " + std::to_string(m_line) + ": " + m_fault;
                return false;
            }
            at = end + 1;
        }
        if (!m_program)
        {
            *error = "line " + std::to_string(m_line) + ": no shader model header (such as vs_4_0 or ps_5_0)";
            return false;
        }
        // What the program declares decides the signatures' masks of use: the components read of an
        // input, the components of an output never written.
        for (SignatureElement& input : m_inputs)
            input.readWriteMask = uint8_t(input.mask & DeclaredMask(m_inputMasks, input.reg));
        for (SignatureElement& output : m_outputs)
            output.readWriteMask = uint8_t(output.mask & ~DeclaredMask(m_outputMasks, output.reg));
        *blob = WriteContainer({{kInputSignature, WriteSignature(m_inputs)},
                                {kOutputSignature, WriteSignature(m_outputs)},
                                {m_program->ChunkCode(), m_program->Bytes()}});
        return true;
    }

private:
    static uint32_t DeclaredMask(const std::vector<std::pair<uint32_t, uint32_t>>& masks, uint32_t reg)
    {
        uint32_t mask = 0;
        for (const auto& [declared, components] : masks)
            if (declared == reg)
                mask |= components;
        return mask;
    }

    bool Fail(std::string reason)
    {
        m_fault = std::move(reason);
        return false;
    }

    bool Line(std::string_view line)
    {
        for (const char* comment : {"//", "#"})
        {
            const size_t found = line.find(comment);
            if (found != std::string_view::npos)
                line = line.substr(0, found);
        }
        line = Trim(line);
        if (line.empty())
            return true;
        size_t nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t')
            ++nameEnd;
        const std::string_view name = line.substr(0, nameEnd);
        const std::string_view rest = Trim(line.substr(nameEnd));
        if (!m_program)
            return Header(name, rest);
        if (name == ".input" || name == ".output")
            return SignatureLine(name == ".input", rest);
        if (name.substr(0, 4) == "dcl_")
            return Declaration(name, rest);
        return Instruction(name, rest);
    }

    bool Header(std::string_view name, std::string_view rest)
    {
        static const struct
        {
            const char* prefix;
            Stage stage;
        } kStages[] = {
            {"vs_", Stage::Vertex}, {"ps_", Stage::Pixel}, {"gs_", Stage::Geometry}, {"cs_", Stage::Compute}};
        static const struct
        {
            const char* suffix;
            uint32_t major;
            uint32_t minor;
        } kModels[] = {{"4_0", 4, 0}, {"4_1", 4, 1}, {"5_0", 5, 0}};
        if (rest.empty() && name.size() == 6)
            for (const auto& stage : kStages)
                for (const auto& model : kModels)
                    if (name.substr(0, 3) == stage.prefix && name.substr(3) == model.suffix)
                    {
                        if (stage.stage == Stage::Compute && model.major < 5)
                            return Fail("compute programs need shader model 5 (cs_5_0)");
                        m_stage = stage.stage;
                        m_program.emplace(stage.stage, model.major, model.minor);
                        return true;
                    }
        return Fail("expected a shader model header (such as vs_4_0 or ps_5_0), found '" + std::string(name) + "'");
    }

    bool SignatureLine(bool input, std::string_view rest)
    {
        const std::vector<std::string_view> words = SplitWords(rest);
        if (words.size() < 2 || words.size() > 3)
            return Fail("a signature element is a semantic, a register and optionally a component type");
        SignatureElement element;
        std::string_view semantic = words[0];
        size_t digits = semantic.size();
        while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9')
            --digits;
        if (digits == 0)
            return Fail("semantic '" + std::string(semantic) + "' has no name");
        for (char c : semantic.substr(0, digits))
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9')))
                return Fail("semantic '" + std::string(semantic) + "' is not a name");
        if (digits < semantic.size() && !ParseUnsigned(semantic.substr(digits), &element.semanticIndex))
            return Fail("semantic index of '" + std::string(semantic) + "' out of range");
        element.semantic = std::string(semantic.substr(0, digits));
        const std::string upper = Upper(element.semantic);
        element.systemValue = Lookup(kSignatureSystemValues, upper).value_or(kSystemValueNone);
        if (upper == "SV_VERTEXID" || upper == "SV_INSTANCEID" || upper == "SV_PRIMITIVEID" ||
            upper == "SV_SAMPLEINDEX" || upper == "SV_ISFRONTFACE")
            element.componentType = kComponentUint32;
        if (words.size() == 3)
        {
            const std::optional<uint32_t> type = Lookup(kComponentTypes, words[2]);
            if (!type)
                return Fail("unknown component type '" + std::string(words[2]) + "'");
            element.componentType = *type;
        }
        const char prefix = input ? 'v' : 'o';
        std::string_view reg = words[1];
        const size_t dot = reg.find('.');
        const std::string_view number = reg.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1);
        if (reg.empty() || reg[0] != prefix || !ParseUnsigned(number, &element.reg) || element.reg > kMaxRegisterIndex)
            return Fail(std::string(input ? "an input" : "an output") + " element needs a register " + prefix +
                        "#, found '" + std::string(reg) + "'");
        uint32_t mask = kMaskXYZW;
        if (dot != std::string_view::npos && !ParseMask(reg.substr(dot + 1), &mask))
            return false;
        for (const SignatureElement& other : input ? m_inputs : m_outputs)
            if (Upper(other.semantic) == upper && other.semanticIndex == element.semanticIndex)
                return Fail("semantic '" + std::string(semantic) + "' declared twice");
        element.mask = uint8_t(mask);
        (input ? m_inputs : m_outputs).push_back(std::move(element));
        return true;
    }

    bool ParseMask(std::string_view letters, uint32_t* mask)
    {
        uint32_t out = 0;
        int last = -1;
        for (char c : letters)
        {
            const int index = ComponentIndex(c);
            if (index < 0 || index <= last)
                return Fail("bad mask '." + std::string(letters) + "'");
            last = index;
            out |= 1u << index;
        }
        if (out == 0)
            return Fail("empty mask");
        *mask = out;
        return true;
    }

    bool ParseOperand(std::string_view text, Role role, Operand* out)
    {
        bool negate = false;
        if (!text.empty() && text[0] == '-')
        {
            if (role != Role::Source)
                return Fail("only a source may be negated: '" + std::string(text) + "'");
            negate = true;
            text = Trim(text.substr(1));
        }
        if (text.empty())
            return Fail("missing operand");
        if (text.substr(0, 2) == "l(")
        {
            if (role != Role::Source)
                return Fail("an immediate cannot be written to: '" + std::string(text) + "'");
            if (!ParseImmediate(text, out))
                return false;
        }
        else if (!ParseRegister(text, role, out))
            return false;
        if (negate)
        {
            (*out)[0] |= kExtendedOperand;
            out->insert(out->begin() + 1, kModifierNegate);
        }
        return true;
    }

    bool ParseImmediate(std::string_view text, Operand* out)
    {
        if (text.back() != ')')
            return Fail("immediate '" + std::string(text) + "' has no closing parenthesis");
        const std::vector<std::string_view> values = SplitOperands(text.substr(2, text.size() - 3));
        if (values.size() != 1 && values.size() != 4)
            return Fail("an immediate holds 1 or 4 values, found " + std::to_string(values.size()));
        const uint32_t components = values.size() == 1 ? 1 : 2;
        out->assign({components | (uint32_t(kRegImmediate32) << 12)});
        for (std::string_view value : values)
        {
            uint32_t bits = 0;
            if (!ParseNumber(value, &bits))
                return false;
            out->push_back(bits);
        }
        return true;
    }

    bool ParseNumber(std::string_view text, uint32_t* bits)
    {
        const std::string value(text);
        if (value.empty())
            return Fail("empty immediate value");
        char* end = nullptr;
        errno = 0;
        const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
        if (!hex && value.find_first_of(".eEn") != std::string::npos)
        {
            const float f = std::strtof(value.c_str(), &end);
            if (end != value.c_str() + value.size() || errno == ERANGE)
                return Fail("bad number '" + value + "'");
            std::memcpy(bits, &f, sizeof(f));
            return true;
        }
        const long long v = std::strtoll(value.c_str(), &end, 0);
        if (end != value.c_str() + value.size() || errno == ERANGE || v < -2147483648LL || v > 0xFFFFFFFFLL)
            return Fail("bad number '" + value + "'");
        *bits = uint32_t(v);
        return true;
    }

    bool ParseRegister(std::string_view text, Role role, Operand* out)
    {
        size_t letters = 0;
        while (letters < text.size() &&
               ((text[letters] >= 'a' && text[letters] <= 'z') || (text[letters] >= 'A' && text[letters] <= 'Z')))
            ++letters;
        const std::string_view name = text.substr(0, letters);
        const size_t dot = text.find('.', letters);
        const std::string_view body =
            text.substr(letters, dot == std::string_view::npos ? std::string_view::npos : dot - letters);
        const std::string_view suffix = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        const bool hasSuffix = dot != std::string_view::npos;
        const std::string unknown = "unknown register '" + std::string(text) + "'";

        struct Named
        {
            const char* name;
            uint32_t type;
        };
        static const Named kFixed[] = {{"vThreadID", kRegThreadId},
                                       {"vThreadGroupID", kRegThreadGroupId},
                                       {"vThreadIDInGroup", kRegThreadIdInGroup},
                                       {"vThreadIDInGroupFlattened", kRegThreadIdInGroupFlattened}};
        uint32_t type = 0;
        std::vector<uint32_t> indices;
        bool fixed = false;
        for (const Named& entry : kFixed)
            if (name == entry.name)
            {
                if (!body.empty())
                    return Fail(unknown);
                if (m_stage != Stage::Compute)
                    return Fail("register '" + std::string(name) + "' exists in compute programs only");
                if (role == Role::Destination)
                    return Fail("register '" + std::string(text) + "' cannot be written to");
                type = entry.type;
                fixed = true;
            }
        if (name == "null")
        {
            if (!body.empty() || hasSuffix || role != Role::Destination)
                return Fail("'null' stands only for a destination that is not written");
            out->assign({uint32_t(kRegNull) << 12});
            return true;
        }
        if (!fixed)
        {
            static const Named kIndexed[] = {
                {"r", kRegTemp},     {"v", kRegInput},   {"o", kRegOutput}, {"cb", kRegConstantBuffer},
                {"t", kRegResource}, {"s", kRegSampler}, {"u", kRegUav}};
            bool found = false;
            for (const Named& entry : kIndexed)
                if (name == entry.name)
                {
                    type = entry.type;
                    found = true;
                }
            if (!found)
                return Fail(unknown);
            std::string_view number = body;
            std::string_view element;
            const size_t bracket = body.find('[');
            if (bracket != std::string_view::npos)
            {
                if (body.back() != ']')
                    return Fail(unknown);
                number = body.substr(0, bracket);
                element = body.substr(bracket + 1, body.size() - bracket - 2);
            }
            uint32_t index = 0;
            if (!ParseUnsigned(number, &index) || index > kMaxRegisterIndex)
                return Fail(unknown);
            indices.push_back(index);
            if (type == kRegConstantBuffer)
            {
                uint32_t second = 0;
                if (bracket == std::string_view::npos)
                    return Fail("constant buffer '" + std::string(text) + "' needs [element] (or [size] declared)");
                if (!ParseUnsigned(element, &second) || second > 4096)
                    return Fail("bad constant buffer index in '" + std::string(text) + "'");
                indices.push_back(second);
            }
            else if (bracket != std::string_view::npos)
                return Fail(unknown);
            if (role == Role::Destination &&
                (type == kRegConstantBuffer || type == kRegResource || type == kRegSampler || type == kRegInput))
                return Fail("register '" + std::string(text) + "' cannot be written to");
            if (role == Role::Source && type == kRegOutput)
                return Fail("output '" + std::string(text) + "' cannot be read");
        }

        const uint32_t dimension = uint32_t(indices.size());
        uint32_t token = (type << 12) | (dimension << 20);
        // Samplers carry no components anywhere; textures and UAVs none where they are declared.
        const bool noComponents =
            type == kRegSampler || (role == Role::Declaration && (type == kRegResource || type == kRegUav));
        if (noComponents)
        {
            if (hasSuffix)
                return Fail("register '" + std::string(text) + "' takes no components here");
        }
        else if (role == Role::Source || (role == Role::Declaration && type == kRegConstantBuffer))
        {
            uint32_t selection = 0;
            if (!ParseSwizzle(hasSuffix ? suffix : "xyzw", &selection))
                return false;
            token |= selection;
        }
        else
        {
            uint32_t mask = kMaskXYZW;
            if (hasSuffix && !ParseMask(suffix, &mask))
                return false;
            token |= 2u | (mask << 4);
        }
        out->assign({token});
        out->insert(out->end(), indices.begin(), indices.end());
        return true;
    }

    // One letter selects a component; up to four make a swizzle, the last repeated to fill it.
    bool ParseSwizzle(std::string_view letters, uint32_t* selection)
    {
        if (letters.empty() || letters.size() > 4)
            return Fail("bad swizzle '." + std::string(letters) + "'");
        int components[4] = {};
        for (size_t i = 0; i < 4; ++i)
        {
            const char c = letters[i < letters.size() ? i : letters.size() - 1];
            components[i] = ComponentIndex(c);
            if (components[i] < 0)
                return Fail("bad swizzle '." + std::string(letters) + "'");
        }
        if (letters.size() == 1)
        {
            *selection = 2u | (2u << 2) | (uint32_t(components[0]) << 4);
            return true;
        }
        uint32_t swizzle = 0;
        for (int i = 0; i < 4; ++i)
            swizzle |= uint32_t(components[i]) << (2 * i);
        *selection = 2u | (1u << 2) | (swizzle << 4);
        return true;
    }

    bool NeedOperands(std::string_view name, const std::vector<std::string_view>& operands, size_t count)
    {
        const size_t found = operands.size() == 1 && operands[0].empty() ? 0 : operands.size();
        if (found != count)
            return Fail("'" + std::string(name) + "' takes " + std::to_string(count) + " operand" +
                        (count == 1 ? "" : "s") + ", found " + std::to_string(found));
        return true;
    }

    bool NeedStage(std::string_view name, uint8_t stages)
    {
        if ((StageBit(m_stage) & stages) == 0)
            return Fail("'" + std::string(name) + "' is not allowed in this stage");
        return true;
    }

    // A register of the expected type, for the declarations.
    bool DeclaredRegister(std::string_view text, uint32_t type, Role role, Operand* out)
    {
        if (!ParseOperand(text, role, out))
            return false;
        if ((((*out)[0] >> 12) & 0xFF) != type)
            return Fail("register '" + std::string(text) + "' does not fit this declaration");
        return true;
    }

    bool ReturnType(std::string_view* rest, uint32_t* token)
    {
        if (rest->empty() || (*rest)[0] != '(')
            return Fail("expected a return type such as (float,float,float,float)");
        const size_t close = rest->find(')');
        if (close == std::string_view::npos)
            return Fail("return type without its closing parenthesis");
        const std::vector<std::string_view> types = SplitOperands(rest->substr(1, close - 1));
        if (types.size() != 4)
            return Fail("a return type names 4 components");
        *token = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            const std::optional<uint32_t> type = Lookup(kReturnTypes, types[i]);
            if (!type)
                return Fail("unknown return type '" + std::string(types[i]) + "'");
            *token |= *type << (4 * i);
        }
        *rest = Trim(rest->substr(close + 1));
        return true;
    }

    // The interpolation words before a pixel shader input's register.
    bool Interpolation(std::string_view* operand, uint32_t* controls)
    {
        const std::vector<std::string_view> words = SplitWords(*operand);
        if (words.empty())
            return Fail("missing operand");
        bool constant = false, linear = false, centroid = false, noPerspective = false, sample = false;
        for (size_t i = 0; i + 1 < words.size(); ++i)
        {
            if (words[i] == "constant")
                constant = true;
            else if (words[i] == "linear")
                linear = true;
            else if (words[i] == "centroid")
                centroid = true;
            else if (words[i] == "noperspective")
                noPerspective = true;
            else if (words[i] == "sample")
                sample = true;
            else
                return Fail("unknown interpolation '" + std::string(words[i]) + "'");
        }
        uint32_t mode = 0;
        if (constant)
        {
            if (linear || centroid || noPerspective || sample)
                return Fail("constant interpolation takes no other mode");
            mode = 1;
        }
        else if (linear)
        {
            if (centroid && sample)
                return Fail("centroid and sample interpolation exclude each other");
            mode = noPerspective ? (sample ? 7 : centroid ? 5 : 4) : (sample ? 6 : centroid ? 3 : 2);
        }
        else if (centroid || noPerspective || sample)
            return Fail("interpolation modifiers need 'linear'");
        *controls = mode << 11;
        *operand = words.back();
        return true;
    }

    bool Declaration(std::string_view name, std::string_view rest)
    {
        uint32_t opcode = 0;
        uint32_t controls = 0;
        std::vector<Operand> operands;
        std::vector<uint32_t> extra;
        Operand operand;

        if (name == "dcl_globalFlags")
        {
            if (rest != "refactoringAllowed")
                return Fail("unknown global flags '" + std::string(rest) + "'");
            m_program->Emit(0x6a, 1u << 11, std::vector<Operand>{}, {});
            return true;
        }
        if (name == "dcl_temps")
        {
            uint32_t count = 0;
            if (!ParseUnsigned(rest, &count) || count > 4096)
                return Fail("dcl_temps takes a count, found '" + std::string(rest) + "'");
            m_program->Emit(0x68, 0, std::vector<Operand>{}, {count});
            return true;
        }
        if (name == "dcl_thread_group")
        {
            if (!NeedStage(name, uint8_t(StageMask::Compute)))
                return false;
            const std::vector<std::string_view> sizes = SplitOperands(rest);
            if (!NeedOperands(name, sizes, 3))
                return false;
            for (std::string_view size : sizes)
            {
                uint32_t v = 0;
                if (!ParseUnsigned(size, &v) || v == 0 || v > 1024)
                    return Fail("thread group size '" + std::string(size) + "' out of range");
                extra.push_back(v);
            }
            if (uint64_t(extra[0]) * extra[1] * extra[2] > 1024)
                return Fail("a thread group holds at most 1024 threads");
            m_program->Emit(kOpDclThreadGroup, 0, std::vector<Operand>{}, extra);
            return true;
        }
        if (name == "dcl_constantbuffer")
        {
            const std::vector<std::string_view> parts = SplitOperands(rest);
            if (!NeedOperands(name, parts, 2))
                return false;
            if (parts[1] == "dynamicIndexed")
                controls = 1u << 11;
            else if (parts[1] != "immediateIndexed")
                return Fail("expected immediateIndexed or dynamicIndexed, found '" + std::string(parts[1]) + "'");
            if (!DeclaredRegister(parts[0], kRegConstantBuffer, Role::Declaration, &operand))
                return false;
            if (operand[2] == 0)
                return Fail("constant buffer '" + std::string(parts[0]) + "' declared with no constants");
            m_program->Emit(kOpDclConstantBuffer, controls, std::vector<Operand>{operand}, {});
            return true;
        }
        if (name == "dcl_sampler")
        {
            const std::vector<std::string_view> parts = SplitOperands(rest);
            if (!NeedOperands(name, parts, 2))
                return false;
            const std::optional<uint32_t> mode = Lookup(kSamplerModes, parts[1]);
            if (!mode)
                return Fail("unknown sampler mode '" + std::string(parts[1]) + "'");
            if (!DeclaredRegister(parts[0], kRegSampler, Role::Declaration, &operand))
                return false;
            m_program->Emit(kOpDclSampler, *mode << 11, std::vector<Operand>{operand}, {});
            return true;
        }
        const bool typedResource =
            name.substr(0, 13) == "dcl_resource_" && name != "dcl_resource_raw" && name != "dcl_resource_structured";
        const bool typedUav = name.substr(0, 14) == "dcl_uav_typed_";
        if (typedResource || typedUav)
        {
            const std::optional<uint32_t> dimension = Lookup(kDimensions, name.substr(typedUav ? 14 : 13));
            if (!dimension)
                return Fail("unknown declaration '" + std::string(name) + "'");
            uint32_t returnType = 0;
            if (!ReturnType(&rest, &returnType))
                return false;
            if (!DeclaredRegister(rest, typedUav ? kRegUav : uint32_t(kRegResource), Role::Declaration, &operand))
                return false;
            m_program->Emit(typedUav ? 0x9cu : uint32_t(kOpDclResource), *dimension << 11,
                            std::vector<Operand>{operand}, {returnType});
            return true;
        }
        if (name == "dcl_uav_raw" || name == "dcl_resource_raw")
        {
            const bool uav = name == "dcl_uav_raw";
            if (!DeclaredRegister(rest, uav ? kRegUav : uint32_t(kRegResource), Role::Declaration, &operand))
                return false;
            m_program->Emit(uav ? 0x9d : 0xa1, 0, std::vector<Operand>{operand}, {});
            return true;
        }
        if (name == "dcl_uav_structured" || name == "dcl_resource_structured")
        {
            const bool uav = name == "dcl_uav_structured";
            const std::vector<std::string_view> parts = SplitOperands(rest);
            if (!NeedOperands(name, parts, 2))
                return false;
            uint32_t stride = 0;
            if (!ParseUnsigned(parts[1], &stride) || stride == 0 || stride % 4 != 0 || stride > 2048)
                return Fail("structure stride '" + std::string(parts[1]) + "' must be a multiple of 4 up to 2048");
            if (!DeclaredRegister(parts[0], uav ? kRegUav : uint32_t(kRegResource), Role::Declaration, &operand))
                return false;
            m_program->Emit(uav ? 0x9e : 0xa2, 0, std::vector<Operand>{operand}, {stride});
            return true;
        }

        // Inputs and outputs: a register with its components, perhaps a system value after it.
        struct IoDeclaration
        {
            const char* name;
            uint32_t opcode;
            bool input;
            bool named;
            bool pixelInterpolation;
        };
        static const IoDeclaration kIo[] = {
            {"dcl_input", kOpDclInput, true, false, false},
            {"dcl_input_sgv", 0x60, true, true, false},
            {"dcl_input_siv", 0x61, true, true, false},
            {"dcl_input_ps", kOpDclInputPs, true, false, true},
            {"dcl_input_ps_sgv", 0x63, true, true, true},
            {"dcl_input_ps_siv", 0x64, true, true, true},
            {"dcl_output", kOpDclOutput, false, false, false},
            {"dcl_output_sgv", 0x66, false, true, false},
            {"dcl_output_siv", kOpDclOutputSiv, false, true, false},
        };
        for (const IoDeclaration& io : kIo)
        {
            if (name != io.name)
                continue;
            if (io.pixelInterpolation && !NeedStage(name, uint8_t(StageMask::Pixel)))
                return false;
            const std::vector<std::string_view> parts = SplitOperands(rest);
            if (!NeedOperands(name, parts, io.named ? 2 : 1))
                return false;
            std::string_view reg = parts[0];
            if (io.pixelInterpolation && !Interpolation(&reg, &controls))
                return false;
            if (!ParseOperand(reg, Role::Declaration, &operand))
                return false;
            opcode = io.opcode;
            const uint32_t type = (operand[0] >> 12) & 0xFF;
            if (io.input && type != kRegInput && type != kRegThreadId && type != kRegThreadGroupId &&
                type != kRegThreadIdInGroup && type != kRegThreadIdInGroupFlattened)
                return Fail("register '" + std::string(reg) + "' is not an input");
            if (!io.input && type != kRegOutput)
                return Fail("register '" + std::string(reg) + "' is not an output");
            if (type == kRegInput || type == kRegOutput)
                (io.input ? m_inputMasks : m_outputMasks).emplace_back(operand[1], (operand[0] >> 4) & 0xF);
            if (io.named)
            {
                const std::optional<uint32_t> value = Lookup(kDeclarationNames, parts[1]);
                if (!value)
                    return Fail("unknown system value '" + std::string(parts[1]) + "'");
                extra.push_back(*value);
            }
            operands.push_back(operand);
            m_program->Emit(opcode, controls, operands, extra);
            return true;
        }
        return Fail("unknown declaration '" + std::string(name) + "'");
    }

    bool Instruction(std::string_view name, std::string_view rest)
    {
        uint32_t controls = 0;
        std::string_view base = name;
        if (base.size() > 4 && base.substr(base.size() - 4) == "_sat")
        {
            base.remove_suffix(4);
            controls |= kSaturate;
        }
        const InstructionInfo* info = nullptr;
        for (const InstructionInfo& candidate : kInstructions)
            if (base == candidate.name)
                info = &candidate;
        if (!info)
            return Fail("unknown instruction '" + std::string(name) + "'");
        if (!NeedStage(base, info->stages))
            return false;
        const std::vector<std::string_view> parts = SplitOperands(rest);
        if (!NeedOperands(name, parts, size_t(info->destinations) + info->sources))
            return false;
        std::vector<Operand> operands;
        for (size_t i = 0; i < size_t(info->destinations) + info->sources; ++i)
        {
            Operand operand;
            if (!ParseOperand(parts[i], i < info->destinations ? Role::Destination : Role::Source, &operand))
                return false;
            operands.push_back(std::move(operand));
        }
        m_program->Emit(info->opcode, controls | info->controls, operands, {});
        return true;
    }

    int m_line = 0;
    std::string m_fault;
    Stage m_stage = Stage::Pixel;
    std::optional<TokenStream> m_program;
    std::vector<SignatureElement> m_inputs;
    std::vector<SignatureElement> m_outputs;
    std::vector<std::pair<uint32_t, uint32_t>> m_inputMasks; // register, components declared
    std::vector<std::pair<uint32_t, uint32_t>> m_outputMasks;
};

} // namespace

bool AssembleText(std::string_view text, std::vector<uint8_t>* blob, std::string* error)
{
    Assembler assembler;
    std::string fault;
    if (assembler.Run(text, blob, &fault))
        return true;
    if (error)
        *error = std::move(fault);
    blob->clear();
    return false;
}

} // namespace dxbcasm
