// The engine-service script functions: the frame clock and the stopwatch, the shared random
// generator (bounds, seeding, the full range, the open upper end of floats), colours, symbols and
// numbers as text, and the two digests.

#include "../ScriptTestSupport.h"

#include "core/diag/EngineClock.h"
#include "core/hashing/CRC.h"
#include "core/hashing/HMAC.h"
#include "core/math/RandomGenerator.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "script/functions/EngineServiceScriptFunctions.h"
#include "script/host/ScriptManagerState.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
class EngineServiceScriptFunctionsTest : public ScriptStateTest
{
protected:
    // The first result of the chunk as a number (NaN when it gives none).
    float Number(const char* chunk)
    {
        lua_State* L = GetLuaState();
        const int top = lua_gettop(L);
        float value = NAN;
        if (luaL_loadstring(L, chunk) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK && lua_isnumber(L, -1))
            value = static_cast<float>(lua_tonumber(L, -1));
        lua_settop(L, top);
        return value;
    }

    static std::string Decimal(uint64_t value)
    {
        String text;
        String::FromUInt64Radix(text, value, 10);
        return text.c_str();
    }
};

// A fixed counter for the stopwatch: the test moves it.
uint64_t sFakeCounter = 0;
uint64_t FakeCounter()
{
    return sFakeCounter;
}

// Counts the Lua state's allocations while installed.
struct CountingAllocator
{
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    int count = 0;

    static void* Alloc(void* ud, void* block, size_t oldSize, size_t newSize)
    {
        auto* self = static_cast<CountingAllocator*>(ud);
        if (newSize != 0)
            ++self->count;
        return self->inner(self->innerData, block, oldSize, newSize);
    }
};
} // namespace

TEST_F(EngineServiceScriptFunctionsTest, TimeScaleIsClampedToZeroToTen)
{
    const struct
    {
        const char* argument;
        float expected;
    } cases[] = {
        {"-1", 0.0f}, {"25", 10.0f}, {"10", 10.0f}, {"0.5", 0.5f}, {"0", 0.0f}, {"0/0", 0.0f}, {"1/0", 10.0f},
    };
    for (const auto& c : cases)
    {
        const std::string chunk = std::string("SetTimeScale(") + c.argument + ") return GetTimeScale()";
        EXPECT_EQ(Number(chunk.c_str()), c.expected) << c.argument;
        EXPECT_EQ(FrameTimer::GetTimeScale(), c.expected) << c.argument << ": the frame timer scales by it";
    }
    Run("SetTimeScale(1)");
}

TEST_F(EngineServiceScriptFunctionsTest, FrameValuesFollowTheFrameTimer)
{
    Run("SetTimeScale(1)");
    const float frame = Number("return GetFrameNumber()");
    const float total = FrameTimer::GetGameClock();
    FrameTimer::Advance(0.125f);
    FrameTimer::Advance(0.375f);
    EXPECT_EQ(Number("return GetFrameNumber()"), frame + 2.0f);
    EXPECT_EQ(Number("return GetFrameTime()"), 0.375f);
    EXPECT_EQ(Number("return GetTotalTime()"), total + 0.5f);
    Run("SetTimeScale(1)");
}

// Frames measured on a clock the test moves: the time scale scales them and the average starts
// afresh with a new scale (the first frame after it only clears the history).
TEST_F(EngineServiceScriptFunctionsTest, TimeScaleScalesTimedFramesAndRestartsTheAverage)
{
    SetEngineClockSource(&FakeCounter, 1000);
    sFakeCounter = 1000;
    FrameTimer::ResetPreviousStamp();
    const struct
    {
        const char* before; // script run before the frame
        uint64_t milliseconds;
        float frameTime;
        float average;
    } frames[] = {
        {"SetTimeScale(1)", 100, 0.1f, NAN},
        {"", 50, 0.05f, 0.05f},
        {"", 100, 0.1f, 0.075f},
        {"SetTimeScale(2)", 50, 0.1f, NAN},
        {"", 50, 0.1f, 0.1f},
        {"", 3000, 0.2f, 0.15f},
        {"SetTimeScale(0.5)", 100, 0.05f, NAN},
        {"SetTimeScale(99)", 100, 1.0f, NAN},
    };
    for (const auto& f : frames)
    {
        Run(f.before);
        sFakeCounter += f.milliseconds;
        FrameTimer::Wait();
        EXPECT_FLOAT_EQ(Number("return GetFrameTime()"), f.frameTime) << f.before << " " << f.milliseconds;
        EXPECT_FLOAT_EQ(Number("return GetAverageFrameTime()"), FrameTimer::GetAverageFrameDelta());
        if (!std::isnan(f.average))
        {
            EXPECT_FLOAT_EQ(Number("return GetAverageFrameTime()"), f.average) << f.milliseconds;
        }
    }
    Run("SetTimeScale(1)");
    SetEngineClockSource(nullptr, 0);
}

TEST_F(EngineServiceScriptFunctionsTest, TheStopwatchMeasuresFromItsMark)
{
    SetEngineClockSource(&FakeCounter, 1000);
    sFakeCounter = 5000;
    Run("PerfReset()");
    sFakeCounter = 5500;
    EXPECT_FLOAT_EQ(Number("return PerfElapsed()"), 0.5f);
    EXPECT_FLOAT_EQ(Number("return PerfElapsedAndReset()"), 0.5f);
    EXPECT_EQ(Number("return PerfElapsed()"), 0.0f);
    sFakeCounter = 5250;
    // A counter behind the mark gives the unsigned difference, not a negative time.
    EXPECT_GT(Number("return PerfElapsed()"), 1e12f);
    Run("PerfReset()");
    SetEngineClockSource(nullptr, 0);
}

TEST_F(EngineServiceScriptFunctionsTest, RandomIntDrawsFromTheSharedGenerator)
{
    RandomGenerator expected;
    expected.Seed(7, 0, 0, 0);
    std::string sequence;
    for (int i = 0; i < 5; ++i)
        sequence += std::to_string(1 + expected.Next() % 6) + " ";
    const char* chunk = "RandomSeed(7) local t = {} for i = 1, 5 do t[i] = RandomInt(1, 6) end "
                        "return table.concat(t, ' ') .. ' '";
    EXPECT_EQ(Run(chunk), sequence);
    EXPECT_EQ(Run(chunk), sequence);
    // math.random draws from the same generator.
    RandomGenerator shared;
    shared.Seed(9, 0, 0, 0);
    shared.Next();
    const float next = static_cast<float>(shared.Next()) * 0x1p-32f;
    EXPECT_EQ(Number("RandomSeed(9) RandomInt(1, 2) return math.random()"), next);
}

TEST_F(EngineServiceScriptFunctionsTest, RandomIntBoundsAndTheFullRange)
{
    EXPECT_EQ(Run("for i = 1, 50 do if RandomInt(5, 5) ~= 5 then return false end end return true"), "true");
    EXPECT_EQ(Run("for i = 1, 200 do local v = RandomInt(9, 3) if v < 3 or v > 9 or v % 1 ~= 0 then return v end "
                  "end return true"),
              "true");
    EXPECT_EQ(Run("local seen = {} for i = 1, 400 do seen[RandomInt(1, 3)] = true end "
                  "return seen[1] and seen[2] and seen[3]"),
              "true");
    // Over the whole 32-bit range the draw is taken as it stands.
    Run("RandomSeed(3)");
    RandomGenerator expected;
    expected.Seed(3, 0, 0, 0);
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(INT32_MIN) + expected.Next());
    // The bounds come from C: Lua's parser cannot take -2^31 as a constant without overflowing.
    lua_pushnumber(GetLuaState(), -2147483648.0f);
    lua_setglobal(GetLuaState(), "lowest");
    lua_pushnumber(GetLuaState(), 2147483647.0f);
    lua_setglobal(GetLuaState(), "highest");
    EXPECT_EQ(Number("return RandomInt(lowest, highest)"), static_cast<float>(value));
}

TEST_F(EngineServiceScriptFunctionsTest, RandomFloatNeverReachesItsSecondBound)
{
    RandomGenerator& random = GetScriptRandomGenerator();
    const struct
    {
        float a;
        float b;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 3.0f}, {1.0f, 0.0f}, {-5.0f, 100.0f}};
    for (const auto& c : cases)
    {
        // This state makes the next draw 0xFFFFFFFF, the largest.
        random.x = 0;
        random.y = 0;
        random.z = 0;
        random.w = 0xFFFFE000u;
        const std::string chunk = "return RandomFloat(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")";
        const float value = Number(chunk.c_str());
        EXPECT_NE(value, c.b) << chunk;
        EXPECT_LE(std::fabs(value - c.b), std::fabs(c.b - c.a) * 1e-6f) << chunk;
    }
    EXPECT_EQ(Run("for i = 1, 200 do local v = RandomFloat(-2, 2) if v < -2 or v >= 2 then return v end end "
                  "return true"),
              "true");
    EXPECT_EQ(Number("return RandomFloat(4, 4)"), 4.0f);
}

TEST_F(EngineServiceScriptFunctionsTest, SeedZeroTakesTheCalendarTime)
{
    const uint32_t before = static_cast<uint32_t>(time(nullptr));
    Run("RandomSeed(0)");
    const uint32_t after = static_cast<uint32_t>(time(nullptr));
    const uint32_t seed = GetScriptRandomGenerator().x;
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
}

TEST_F(EngineServiceScriptFunctionsTest, ThinFunctionsAllocateNothing)
{
    lua_State* L = GetLuaState();
    CountingAllocator counter;
    counter.inner = lua_getallocf(L, &counter.innerData);
    const lua_CFunction functions[] = {&luaRandomInt,   &luaRandomFloat,         &luaPerfReset,
                                       &luaPerfElapsed, &luaPerfElapsedAndReset, &luaGetFrameNumber};
    lua_checkstack(L, 8);
    lua_setallocf(L, &CountingAllocator::Alloc, &counter);
    for (lua_CFunction function : functions)
        for (int i = 0; i < 50; ++i)
        {
            lua_pushcfunction(L, function);
            lua_pushnumber(L, 1.0f);
            lua_pushnumber(L, 6.0f);
            lua_call(L, 2, 0);
        }
    lua_setallocf(L, counter.inner, counter.innerData);
    EXPECT_EQ(counter.count, 0);
}

TEST_F(EngineServiceScriptFunctionsTest, ColorTakesAnOptionalAlpha)
{
    EXPECT_EQ(Run("local c = Color(0.25, 0.5, 0.75) return c.r .. ' ' .. c.g .. ' ' .. c.b .. ' ' .. c.a"),
              "0.25 0.5 0.75 1");
    EXPECT_EQ(Run("local c = Color(1, 0, 0, 0.5) return c.a"), "0.5");
}

TEST_F(EngineServiceScriptFunctionsTest, SymbolsAndTheirNumbers)
{
    const struct
    {
        const char* chunk;
        std::string expected;
    } cases[] = {
        {"return SymbolToCRC(StringToSymbol('Hero'))", Decimal(Symbol("hero").GetCRC())},
        {"return SymbolToCRC('hero')", Decimal(Symbol("hero").GetCRC())},
        {"return StringToSymbol('a') == StringToSymbol('A')", "true"},
        {"return SymbolToString(StringToSymbol('hero'))", ""},
        {"return SymbolToCRC(CRCToSymbol(' 42'))", "42"},
        {"return SymbolToCRC(CRCToSymbol('12abc'))", "12"},
        {"return SymbolToCRC(CRCToSymbol('abc'))", "0"},
        {"return SymbolToCRC(CRCToSymbol('99999999999999999999'))", "18446744073709551615"},
        {"return SymbolToCRC(CRCToSymbol('-1'))", "18446744073709551615"},
        {"return Hex64ToDec('ffffffffffffffff')", "18446744073709551615"},
        {"return Hex64ToDec('0x10')", "16"},
        {"return Hex64ToDec('zz')", "0"},
        {"return Hex64ToDec()", "0"},
        {"return SymbolToCRC(Base64ToSymbol('AQIDBAUGBwg='))", Decimal(0x0102030405060708ull)},
        {"return Base64ToSymbol('AQIDBAUGBwgJ')", "(nil)"},
        {"return Base64ToSymbol('AQIDBAUGBw==')", "(nil)"},
        {"return Base64ToSymbol('!!!!!!!!!!!=')", "(nil)"},
        {"return Base64ToSymbol('')", "(nil)"},
    };
    for (const auto& c : cases)
    {
        const std::string result = Run(c.chunk);
        EXPECT_EQ(result == "nil" ? std::string("(nil)") : result, c.expected) << c.chunk;
    }
    for (const char* text : {"0", "1", "18446744073709551615", "12345678901234567890", "4294967296"})
    {
        const std::string chunk = std::string("return SymbolToCRC(CRCToSymbol('") + text + "'))";
        EXPECT_EQ(Run(chunk.c_str()), text);
    }
}

TEST_F(EngineServiceScriptFunctionsTest, TheKeyedHashUsesTheKeyTextAsItStands)
{
    const char key[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    ASSERT_TRUE(SetScriptHashKey(key, 64));
    uint8_t mac[32];
    ASSERT_TRUE(HmacSha256(key, 64, "player-1", 8, mac, sizeof(mac)));
    mLog.Clear();
    EXPECT_EQ(Run("return KorvathHashString('player-1')"), std::string(String::ToHex(mac, sizeof(mac)).c_str()));
    for (const ConsoleCapture::Line& line : mLog.Lines())
        EXPECT_EQ(line.text.find(key), std::string::npos);
    const std::string before = Run("return KorvathHashString('player-1')");
    const char other[] = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
    ASSERT_TRUE(SetScriptHashKey(other, 64));
    EXPECT_NE(Run("return KorvathHashString('player-1')"), before);
    // Refused keys leave the key as it was.
    const struct
    {
        const char* text;
        size_t length;
    } refused[] = {{other, 63},
                   {"zz", 2},
                   {nullptr, 64},
                   {"g0112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 64}};
    for (const auto& r : refused)
        EXPECT_FALSE(SetScriptHashKey(r.text, r.length));
    ASSERT_TRUE(SetScriptHashKey(key, 64));
    EXPECT_EQ(Run("return KorvathHashString('player-1')"), before);
}

TEST_F(EngineServiceScriptFunctionsTest, GicIsTheCrc32OfItsTextsJoined)
{
    const uint32_t abc = CRC32(0, "abc", 3);
    const float expected = static_cast<float>(static_cast<int32_t>(abc));
    EXPECT_EQ(Number("return gic('abc', '', '', '')"), expected);
    EXPECT_EQ(Number("return gic('a', 'b', 'c')"), expected);
    EXPECT_EQ(Number("return gic('', 'ab', '', 'c')"), expected);
    // A CRC with its top bit set comes out negative.
    std::string text;
    for (int i = 0;; ++i)
    {
        text = "t" + std::to_string(i);
        if (CRC32(0, text.data(), static_cast<uint32_t>(text.size())) >= 0x80000000u)
            break;
    }
    const std::string chunk = "return gic('" + text + "')";
    EXPECT_LT(Number(chunk.c_str()), 0.0f);
}
