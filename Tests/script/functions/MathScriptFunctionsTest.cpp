// The vector and quaternion script functions: constructors by argument count, arithmetic in both
// forms, lengths and clamping, signed angles, rotations (radians, except the two degree functions),
// the ray and line queries, and the segment-box test behind the agent ray query.

#include "../ScriptTestSupport.h"

#include "core/geometry/BoundingBox.h"
#include "core/math/Vector3.h"
#include "script/functions/MathScriptFunctions.h"

#include <cmath>

namespace
{
class MathScriptFunctionsTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        // near(v, x, y, z[, w]): the components within 1e-5.
        ASSERT_EQ(Run("function near(v, x, y, z, w) "
                      "  local function eq(a, b) return math.abs(a - b) < 1e-5 end "
                      "  return eq(v.x, x) and eq(v.y, y) and eq(v.z, z) and (w == nil or eq(v.w, w)) "
                      "end"),
                  "nil");
    }

    void ExpectAllTrue(const char* const* chunks, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(Run(chunks[i]), "true") << chunks[i];
    }
};
} // namespace

TEST_F(MathScriptFunctionsTest, ConstructorsByArgumentCount)
{
    const char* const chunks[] = {
        "return near(Vector(), 0, 0, 0)",
        "return near(Vector(1, 2), 1, 2, 0)",
        "return near(Vector(1, 2, 3), 1, 2, 3)",
        "return near(Vector({x = 4, z = 6}), 4, 0, 6)",
        "local v = Vector(1, 2, 3) local c = Vector(v) c.x = 9 return v.x == 1 and near(c, 9, 2, 3)",
        "local a, b, c, d = Vector(1, 2, 3, 4) return select('#', Vector(1, 2, 3, 4)) == 4 and d == 4",
        "return near(Quaternion(), 0, 0, 0, 1)",
        "return near(Quaternion(0, 0, 0, 0), 0, 0, 0, 1)",
        "return near(Quaternion(0, 0, 0, 2), 0, 0, 0, 1)",
        "local a, b, c = Quaternion(1, 2, 3) return select('#', Quaternion(1, 2, 3)) == 3 and c == 3",
        "return select('#', Quaternion(1, 2, 3, 4, 5)) == 5",
        // Axis and angle: radians, the axis normalised first.
        "local h = math.sqrt(0.5) return near(Quaternion(Vector(0, 2, 0), math.pi / 2), 0, h, 0, h)",
        // A direction: heading about Y, no roll.
        "return near(Quaternion(Vector(0, 0, 3)), 0, 0, 0, 1)",
        "local h = math.sqrt(0.5) return near(Quaternion(Vector(1, 0, 0)), 0, h, 0, h)",
        "return near(Quaternion(Vector(0, 0, 0)), 0, 0, 0, 1)",
    };
    ExpectAllTrue(chunks, sizeof(chunks) / sizeof(chunks[0]));
}

TEST_F(MathScriptFunctionsTest, ArithmeticAndLengths)
{
    const char* const chunks[] = {
        "return near(VectorAdd(Vector(1, 2, 3), {x = 1, y = 1, z = 1}), 2, 3, 4)",
        "return near(VectorSubtract(Vector(1, 2, 3), Vector(1, 1, 1)), 0, 1, 2)",
        "return near(VectorCross(Vector(1, 0, 0), Vector(0, 1, 0)), 0, 0, 1)",
        "return VectorDot(Vector(1, 2, 3), Vector(4, 5, 6)) == 32",
        "return near(VectorScale(Vector(1, 2, 3), 2), 2, 4, 6)",
        "return near(VectorNegate(Vector(1, -2, 3)), -1, 2, -3)",
        "return near(VectorProject(Vector(3, 4, 0), Vector(2, 0, 0)), 3, 0, 0)",
        "return VectorLength(Vector(3, 4, 0)) == 5 and VectorLengthSq(Vector(3, 4, 0)) == 25",
        "return VectorDistance(Vector(1, 1, 1), Vector(4, 5, 1)) == 5",
        "return VectorDistanceSq(Vector(1, 1, 1), Vector(4, 5, 1)) == 25",
        "return near(VectorNormalize(Vector(3, 4, 0)), 0.6, 0.8, 0)",
        "return near(VectorNormalize(Vector(0, 0, 0)), 0, 0, 0)",
        "return math.abs(VectorLength(VectorNormalize(Vector(3, 4, 0), 5)) - 5) < 1e-5",
        "return near(VectorSetLength(Vector(3, 4, 0)), 0, 0, 0)",
        "return near(VectorSetLength(Vector(3, 4, 0), 10), 6, 8, 0)",
        // A projection onto the zero vector is left unguarded.
        "local p = VectorProject(Vector(1, 0, 0), Vector()) return p.x ~= p.x",
    };
    ExpectAllTrue(chunks, sizeof(chunks) / sizeof(chunks[0]));
}

TEST_F(MathScriptFunctionsTest, ClampTestsTheMinimumFirst)
{
    const struct
    {
        const char* chunk;
        float length;
    } cases[] = {
        {"return VectorLength(VectorClamp(Vector(20, 0, 0), 10))", 10.0f},
        {"return VectorLength(VectorClamp(Vector(3, 0, 0), 10))", 3.0f},
        {"return VectorLength(VectorClamp(Vector(3, 0, 0), 10, 5))", 5.0f},
        // The minimum is read only with exactly three arguments.
        {"return VectorLength(VectorClamp(Vector(3, 0, 0), 10, 5, 0))", 3.0f},
        {"return VectorLength(VectorClamp(Vector(3, 0, 0), 2, 5))", 5.0f},
        {"return VectorLength(VectorClamp(Vector(0, 0, 0), 10, 5))", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(std::stof(Run(c.chunk)), c.length, 1e-5f) << c.chunk;
}

TEST_F(MathScriptFunctionsTest, ComparisonAndFinitenessKeptAsScriptsKnowThem)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"local a = Vector(1, 2, 3) return VectorCompare(a, a)", "true"},
        {"return VectorCompare(Vector(0, 0, 0), Vector(0.001, 0, 0))", "false"},
        {"return VectorCompare(Vector(0, 0, 0), Vector(0.00001, 0, 0))", "true"},
        {"return VectorCompare(Vector(0/0, 0, 0), Vector(5, 5, 5))", "true"},
        {"return VectorIsFinite(Vector(0/0, 1/0, 0))", "true"},
        {"return VectorIsFinite()", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

TEST_F(MathScriptFunctionsTest, InPlaceFormsStoreIntoVectorValuesOnly)
{
    // Each in-place form gives what its result form gives, written into a Vector3 value.
    const struct
    {
        const char* inPlace;
        const char* result;
        const char* extra;
    } cases[] = {
        {"VectorAddInPlace", "VectorAdd", ", Vector(1, 2, 3)"},
        {"VectorSubtractInPlace", "VectorSubtract", ", Vector(1, 2, 3)"},
        {"VectorCrossInPlace", "VectorCross", ", Vector(0, 1, 2)"},
        {"VectorScaleInPlace", "VectorScale", ", 3"},
        {"VectorNegateInPlace", "VectorNegate", ""},
        {"VectorNormalizeInPlace", "VectorNormalize", ""},
        {"VectorSetLengthInPlace", "VectorSetLength", ", 7"},
        {"VectorClampInPlace", "VectorClamp", ", 2"},
    };
    for (const auto& c : cases)
    {
        const std::string chunk = std::string("local v = Vector(3, 4, 5) local r = ") + c.result + "(v" + c.extra +
                                  ") " + c.inPlace + "(v" + c.extra + ") return near(v, r.x, r.y, r.z)";
        EXPECT_EQ(Run(chunk.c_str()), "true") << chunk;
        const std::string table = std::string("local t = {x = 3, y = 4, z = 5} ") + c.inPlace + "(t" + c.extra +
                                  ") return t.x == 3 and t.y == 4 and t.z == 5";
        EXPECT_EQ(Run(table.c_str()), "true") << table;
    }
    EXPECT_EQ(Run("local t = {} VectorSet(t, 1, 2, 3) return t.x + t.y * 10 + t.z * 100"), "321");
    EXPECT_EQ(Run("local v = Vector() VectorSet(v, 1, 'a', 3) return near(v, 1, 0, 3)"), "true");
    // Values that cannot be indexed fail as Lua's own store does, inside the script's protected call.
    EXPECT_EQ(Run("return pcall(VectorSet, 5, 1, 2, 3)"), "false");
    EXPECT_EQ(Run("return pcall(VectorAddInPlace, nil, Vector(1, 1, 1))"), "false");
}

TEST_F(MathScriptFunctionsTest, SignedAnglesAboutThePrincipalAxes)
{
    const struct
    {
        const char* function;
        const char* from;
        const char* to;
        float angle;
    } cases[] = {
        {"VectorGetYawDelta", "Vector(0, 0, 1)", "Vector(1, 0, 0)", 1.5707963f},
        {"VectorGetYawDelta", "Vector(1, 0, 0)", "Vector(0, 0, 1)", -1.5707963f},
        {"VectorGetPitchDelta", "Vector(0, 1, 0)", "Vector(0, 0, 2)", 1.5707963f},
        {"VectorGetRollDelta", "Vector(1, 0, 0)", "Vector(0, 3, 0)", 1.5707963f},
        {"VectorGetYawDelta", "Vector(0, 0, 1)", "Vector(0, 0, -1)", 3.1415927f},
        {"VectorGetYawDelta", "Vector(0, 0, 1)", "Vector(0, 0, 5)", 0.0f},
    };
    for (const auto& c : cases)
    {
        const std::string chunk = std::string("return ") + c.function + "(" + c.from + ", " + c.to + ")";
        EXPECT_NEAR(std::stof(Run(chunk.c_str())), c.angle, 1e-5f) << chunk;
    }
}

TEST_F(MathScriptFunctionsTest, RotationsAndEulerAngles)
{
    const char* const chunks[] = {
        // Degrees here, radians in Quaternion(axis, angle).
        "return near(MathRotateAroundAxis(Vector(1, 0, 0), Vector(0, 1, 0), 90), 0, 0, -1)",
        "return near(QuaternionGetForward(Quaternion(Vector(0, 1, 0), math.pi / 2)), 1, 0, 0)",
        "return near(QuaternionGetForward(Quaternion()), 0, 0, 1)",
        // The composite turns by its second argument first.
        "local a = Quaternion(Vector(0, 1, 0), math.pi / 2) local b = Quaternion(Vector(1, 0, 0), math.pi / 2) "
        "return near(QuaternionGetForward(QuaternionComposite(a, b)), 0, -1, 0) "
        "and near(QuaternionGetForward(QuaternionComposite(b, a)), 1, 0, 0)",
        "local a = Quaternion() local b = Quaternion(Vector(0, 1, 0), math.pi / 2) "
        "local h = Quaternion(Vector(0, 1, 0), math.pi / 4) local m = QuaternionSlerp(a, b, 0.5) "
        "return near(m, h.x, h.y, h.z, h.w) and near(QuaternionSlerp(a, b, 0), 0, 0, 0, 1)",
        "return near(QuaternionGetEuler(Quaternion(Vector(0, 1, 0), 0.5)), 0, 0.5, 0)",
        "return near(QuaternionGetEuler(Quaternion(Vector(1, 0, 0), 0.25)), 0.25, 0, 0)",
        "return near(QuaternionGetEuler(Quaternion(Vector(0, 0, 1), -0.75)), 0, 0, -0.75)",
        "return near(MathGetEulars(Vector(1, 0, 0)), 0, 90, 0)",
        "return near(MathGetEulars(Vector(0, 2, 0)), -90, 0, 0)",
        "return near(MathGetEulars(Vector(0, 0, -1)), 0, 180, 0)",
        // Quaternions as texts are read too (a number is a one-field text, its field repeated);
        // anything else is the identity.
        "return near(QuaternionComposite('0,0,0,1', {x = 0, y = 0, z = 0, w = 1}), 0, 0, 0, 1)",
        "return near(QuaternionComposite(true, false), 0, 0, 0, 1)",
        "return near(QuaternionComposite(5, false), 5, 5, 5, 5)",
    };
    ExpectAllTrue(chunks, sizeof(chunks) / sizeof(chunks[0]));
}

TEST_F(MathScriptFunctionsTest, RayAndLineQueries)
{
    const char* const chunks[] = {
        "return MathPointLineDistance(Vector(0, 1, 0), Vector(0, 0, 0), Vector(2, 0, 0)) == 1",
        "local d = MathPointLineDistance(Vector(0, 1, 0), Vector(1, 1, 1), Vector(1, 1, 1)) return d ~= d",
        "return near(MathRayPlaneIntersect(Vector(1, 5, 2), Vector(0, -1, 0), Vector(0, 0, 0), Vector(0, 2, 0)), 1, 0, "
        "2)",
        // Behind the origin too.
        "return near(MathRayPlaneIntersect(Vector(1, 5, 2), Vector(0, 1, 0), Vector(0, 0, 0), Vector(0, 2, 0)), 1, 0, "
        "2)",
        "return near(MathRayPlaneIntersect(Vector(1, 5, 2), Vector(1, 0, 0), Vector(0, 0, 0), Vector(0, 1, 0)), 0, 0, "
        "0)",
        "return MathDoRayAndPlaneIntersect(Vector(), Vector(1, 0, 0), Vector(), Vector(0, 1, 0)) == false",
        "return MathDoRayAndPlaneIntersect(Vector(), Vector(1, 1, 0), Vector(), Vector(0, 1, 0)) == true",
        "return MathDoRayAndPlaneIntersect(Vector(), Vector(0/0, 1, 0), Vector(), Vector(1, 1, 0)) == false",
        // No agent exists yet: every agent query misses.
        "return MathRayAgentIntersect(Vector(), Vector(1, 0, 0), nil) == nil",
        "return MathRayAgentIntersect(Vector(), Vector(1, 0, 0), {}) == nil",
    };
    ExpectAllTrue(chunks, sizeof(chunks) / sizeof(chunks[0]));
}

TEST_F(MathScriptFunctionsTest, SegmentAgainstABoxAsStored)
{
    const BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    const struct
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float t;
    } cases[] = {
        {{0, 0, 0}, {5, 0, 0}, true, 0.0f},
        {{-3, 0, 0}, {2.5f, 0, 0}, true, 1.0f},
        {{3, 0, 0}, {1, 0, 0}, false, 0.0f},
        {{-3, 0, 0}, {6, 0, 0}, true, 2.0f / 6.0f},
        {{0, 0, -4}, {0, 0, 8}, true, 3.0f / 8.0f},
        {{-3, 3, 0}, {6, 0, 0}, false, 0.0f},
        {{-2, 0.5f, 0}, {2.5f, 2.5f, 0}, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(SegmentBoxParameter(box, c.origin, c.direction, t), c.hit) << c.origin.x << " " << c.origin.y;
        if (c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-6f) << c.origin.x << " " << c.origin.y;
        }
    }
}
