// Script functions read whole-number arguments through the saturating reader (LuaReadInt, or
// SaturatingFloatToInt32 over a number): converting a script number to an integer type directly is
// undefined for NaN, the infinities and values past the type's range, which any script can pass.
// This check reads every engine source that handles Lua values and names each file:line that
//  - casts a number read from Lua (or a float value of the file) to a non-floating type;
//  - declares an integer initialised straight from a number read from Lua;
//  - does integer arithmetic on the saturating reader's result (the call, or a name the file last
//    declared from it), which can step past its ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The Lua calls that hand out a script number as it was given.
const char kNumberReadCall[] = R"(\b(LuaReadNumber|lua_tonumberx?|lua_tointegerx?|lua_tounsignedx?|)"
                               R"(luaL_(check|opt)(number|integer|int|long|unsigned))\s*\()";
const char kFloatType[] = R"(^(const\s+)?(float|double|long\s+double|lua_Number)$)";
// Lua's own integers are left out: the engine's Lua build saturates them to 64 bits.
const char kIntegerType[] = R"(\b(u?int(8|16|32|64)_t|int|unsigned|long|short|size_t)\b)";

struct NumberCastFinding
{
    std::string where;
    std::string line;
};

// The text of a line before its comment.
std::string CodeOfLine(const std::string& line)
{
    const size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// The operand of a cast whose opening parenthesis ends at `from`: up to the matching parenthesis,
// or the rest of the line.
std::string CastOperand(const std::string& code, size_t from)
{
    int depth = 1;
    size_t at = from;
    for (; at < code.size() && depth > 0; ++at)
        depth += code[at] == '(' ? 1 : (code[at] == ')' ? -1 : 0);
    return code.substr(from, at - from);
}

// The operand without what its calls take: the value converted is what the operand computes, not
// the arguments of a call it makes (a text length computed from a float is no float).
std::string OutermostOf(const std::string& operand)
{
    std::string outer;
    int depth = 0;
    for (const char c : operand)
    {
        depth -= c == ')' ? 1 : 0;
        if (depth == 0)
            outer += c;
        depth += c == '(' ? 1 : 0;
    }
    return outer;
}

bool NamesAFloat(const std::string& operand, const std::set<std::string>& floats)
{
    static const std::regex word(R"((\.|->)?\s*\b([A-Za-z_]\w*)\b)");
    for (std::sregex_iterator it(operand.begin(), operand.end(), word), end; it != end; ++it)
        if (!(*it)[1].matched && floats.count((*it)[2].str()) != 0)
            return true;
    return false;
}

// Whether the line adds, subtracts or multiplies with the name as an integer operand (a line that
// saturates computes in floating point).
bool DoesArithmeticWith(const std::string& code, const std::string& name)
{
    static std::map<std::string, std::pair<std::regex, std::regex>> patterns;
    auto it = patterns.find(name);
    if (it == patterns.end())
        it = patterns
                 .emplace(name, std::make_pair(std::regex("\\b" + name + R"(\s*[-+*](?![-+=>])\s*[\w(])"),
                                               std::regex(R"([\w)\]]\s*[-+*](?![-+=])\s*\b)" + name + "\\b")))
                 .first;
    return code.find("Saturating") == std::string::npos &&
           (std::regex_search(code, it->second.first) || std::regex_search(code, it->second.second));
}

void ScanNumberCasts(const fs::path& file, const std::string& shownName, std::vector<NumberCastFinding>& findings)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("lua_State") == std::string::npos)
        return;

    static const std::regex readCall(kNumberReadCall);
    static const std::regex floatType(kFloatType);
    static const std::regex declaration(
        R"(\b((const\s+)?(long\s+double|[A-Za-z_]\w*))\s*[&*]?\s+([A-Za-z_]\w*)\s*(?=[=;,()\[{]))");
    static const std::regex floatCast(R"(static_cast<\s*(float|double)\s*>)");
    static const std::regex cast(R"(static_cast<\s*([^<>]+?)\s*>\s*\()");
    static const std::regex integerDeclaration(std::string(kIntegerType) + R"(\s+[A-Za-z_]\w*\s*=([^;]*))");
    static const std::regex readerArithmetic(R"(\bLuaReadInt\s*\([^()]*\)\s*[-+*](?!>)|[-+*]\s*\bLuaReadInt\s*\()");
    static const std::set<std::string> notTypes = {"return", "else",    "case",   "new",   "delete", "throw",    "goto",
                                                   "using",  "typedef", "struct", "class", "enum",   "namespace"};
    static const std::set<std::string> kept = {"float", "double", "lua_Number", "bool", "long double"};

    std::set<std::string> floats;   // names the file last declared with a floating type
    std::set<std::string> readInts; // names the file last declared from the saturating reader
    std::string line;
    int number = 0;
    while (std::getline(text, line))
    {
        ++number;
        const std::string code = CodeOfLine(line);
        for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it)
        {
            const std::string type = (*it)[1].str();
            const std::string name = (*it)[4].str();
            if (notTypes.count((*it)[3].str()) != 0)
                continue;
            if (std::regex_match(type, floatType))
                floats.insert(name);
            else
                floats.erase(name);
            const size_t after = static_cast<size_t>(it->position(0)) + static_cast<size_t>(it->length(0));
            const bool integer = std::regex_search((*it)[3].str(), std::regex(kIntegerType)) || (*it)[3] == "auto";
            if (integer && code.compare(after, 1, "=") == 0 && code.find("LuaReadInt", after) != std::string::npos)
                readInts.insert(name);
            else
                readInts.erase(name);
        }

        bool found = false;
        for (std::sregex_iterator it(code.begin(), code.end(), cast), end; it != end && !found; ++it)
        {
            const std::string target = (*it)[1].str();
            if (kept.count(target) != 0 || target.find_first_of("*&") != std::string::npos)
                continue;
            const std::string operand = OutermostOf(
                CastOperand(code, static_cast<size_t>(it->position(0)) + static_cast<size_t>(it->length(0))));
            found = std::regex_search(operand, readCall) || std::regex_search(operand, floatCast) ||
                    NamesAFloat(operand, floats);
        }
        std::smatch match;
        if (!found && std::regex_search(code, match, integerDeclaration))
        {
            const std::string initialiser = match[match.size() - 1].str();
            found = std::regex_search(initialiser, readCall) && initialiser.find("Saturating") == std::string::npos;
        }
        found = found || std::regex_search(code, readerArithmetic);
        for (auto it = readInts.begin(); it != readInts.end() && !found; ++it)
            found = DoesArithmeticWith(code, *it);
        if (found)
            findings.push_back({shownName + ":" + std::to_string(number), line});
    }
}

std::vector<NumberCastFinding> ScanEngineSources(const fs::path& root)
{
    std::vector<NumberCastFinding> findings;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h" || extension == ".inl"))
            ScanNumberCasts(entry.path(), fs::relative(entry.path(), root).string(), findings);
    }
    return findings;
}

std::vector<NumberCastFinding> ScanSnippet(const std::string& source)
{
    const fs::path file = fs::temp_directory_path() / ("engine_number_cast_" + std::to_string(::getpid()) + ".cpp");
    std::ofstream(file) << source;
    std::vector<NumberCastFinding> findings;
    ScanNumberCasts(file, "snippet", findings);
    fs::remove(file);
    return findings;
}
} // namespace

TEST(ScriptNumberReadingSource, NoScriptNumberReachesAnIntegerUnsaturated)
{
    const fs::path root = fs::path(ENGINE_SOURCE_DIR) / "Engine" / "GameEngine";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::vector<NumberCastFinding> findings = ScanEngineSources(root);
    std::string report;
    for (const NumberCastFinding& finding : findings)
        report += finding.where + ": " + finding.line + "\n";
    EXPECT_TRUE(findings.empty()) << "script numbers converted to integers without saturating:\n" << report;
}

// The check itself, on small sources: what it must name and what it must leave.
TEST(ScriptNumberReadingSource, TheCheckNamesEachUnsaturatedConversion)
{
    struct Case
    {
        const char* source;
        size_t findings;
    };
    const Case cases[] = {
        {"void f(lua_State* L) { g(static_cast<int32_t>(LuaReadNumber(L, 1))); }", 1},
        {"void f(lua_State* L) { g(static_cast<uint32_t>(lua_tonumber(L, 1))); }", 1},
        {"void f(lua_State* L) { g(static_cast<int>(lua_tointeger(L, 1))); }", 1},
        {"void f(lua_State* L) { g(static_cast<Kind>(luaL_optinteger(L, 1, 0))); }", 1},
        {"void f(lua_State* L) {\n  const float x = LuaReadNumber(L, 1);\n  g(static_cast<int32_t>(x));\n}", 1},
        {"float Read(lua_State* L, int i);\nvoid f(lua_State* L) { g(static_cast<int32_t>(Read(L, 2))); }", 1},
        {"void f(lua_State* L, Vector2 p) { g(static_cast<int32_t>(static_cast<float>(w) * p.x)); }", 1},
        {"void f(lua_State* L) { const int32_t n = lua_tonumber(L, 1); }", 1},
        {"void f(lua_State* L) { i = LuaReadInt(L, 2) - 1; }", 1},
        {"void f(lua_State* L) { i = 1 + LuaReadInt(L, 2); }", 1},
        {"void f(lua_State* L) {\n  const int32_t slot = LuaReadInt(L, 1);\n  g(slot - 1);\n}", 1},
        {"void f(lua_State* L) {\n  int32_t n = count > 1 ? LuaReadInt(L, 2) : 0;\n  g(2 * n);\n}", 1},
        // Saturated, kept floating, or not a number read from Lua: nothing to name.
        {"void f(lua_State* L) { g(LuaReadInt(L, 1)); g(static_cast<uint32_t>(LuaReadInt(L, 1))); }", 0},
        {"void f(lua_State* L) { g(SaturatingFloatToInt32(LuaReadNumber(L, 1) * 2.0f)); }", 0},
        {"void f(lua_State* L) { g(static_cast<float>(lua_tonumber(L, 1))); }", 0},
        {"void f(lua_State* L) {\n  const float x = 1.0f;\n  const int64_t x = 2;\n  g(static_cast<int32_t>(x));\n}",
         0},
        {"void f(lua_State* L) { g(static_cast<size_t>(v.size())); g(static_cast<int>(s.x)); }", 0},
        {"void f(lua_State* L) { // static_cast<int32_t>(LuaReadNumber(L, 1))\n}", 0},
        {"void f(lua_State* L, double value) { g(static_cast<size_t>(std::snprintf(t, n, \"%g\", value))); }", 0},
        {"void f(lua_State* L) { const lua_Integer n = luaL_checkinteger(L, 1); }", 0},
        {"void f(lua_State* L) {\n  const int32_t n = LuaReadInt(L, 1);\n  g(n, p->n, n++ , n -= 1);\n}", 0},
        {"void f(lua_State* L) {\n  int32_t n = LuaReadInt(L, 1);\n  int32_t n = 4;\n  g(n - 1);\n}", 0},
        {"void f(Stream& s) { g(static_cast<int32_t>(LuaReadNumber(L, 1))); }", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ScanSnippet(c.source).size(), c.findings);
    }
}
