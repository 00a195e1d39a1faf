#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/Color.h"
#include "core/math/ColorHDR.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/object/DlgObjID.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/TextAlignmentTypes.h"
#include "support/MetaTestSupport.h"

namespace
{
class ValueTypeDescriptionsTest : public MetaTypesTest
{
};

template <class T>
int32_t ValueFromText(T& value, const char* text)
{
    String source(text);
    return PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_FromString,
                                &MetaOperation_FromString_Default, &source);
}

template <class T>
int32_t ToText(T& value, String& out)
{
    return PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_ToString,
                                &MetaOperation_ToString_Default, &out);
}

template <class T>
bool ValueEqual(T a, T b)
{
    MetaOperationEquivalence record{false, &b};
    PerformMetaOperation(&a, GetMetaClassDescription<T>(), nullptr, eMetaOpId_Equivalence,
                         &MetaOperation_Equivalence_Default, &record);
    return record.mbEqual;
}

template <class To, class From>
int32_t ValueConvert(To& to, From from)
{
    MetaOperationConvertFrom record{&from, GetMetaClassDescription<From>()};
    return PerformMetaOperation(&to, GetMetaClassDescription<To>(), nullptr, eMetaOpId_ConvertFrom,
                                &MetaOperation_ConvertFrom_Default, &record);
}

TEST_F(ValueTypeDescriptionsTest, ClassFlagsAndMembers)
{
    struct Case
    {
        MetaClassDescription* d;
        uint32_t flags;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {GetMetaClassDescription<Symbol>(), 0x400002, {"mCrc64"}},
        {GetMetaClassDescription<Flags>(), 0x2, {"mFlags"}},
        {GetMetaClassDescription<Vector2>(), 0x6, {"x", "y"}},
        {GetMetaClassDescription<Vector4>(), 0x2, {"x", "y", "z", "w"}},
        {GetMetaClassDescription<ColorHDR>(), 0x2, {"r", "g", "b", "intensity"}},
        {GetMetaClassDescription<Color>(), 0x6, {"r", "g", "b", "a"}},
        {GetMetaClassDescription<EnumHTextAlignmentType>(), 0x8008, {"mVal", "Baseclass_EnumBase"}},
        {GetMetaClassDescription<EnumVTextAlignmentType>(), 0x8008, {"mVal", "Baseclass_EnumBase"}},
        {GetMetaClassDescription<TextAlignmentType>(), 0, {"mAlignmentType"}},
        {GetMetaClassDescription<Ptr<PtrBase>>(), 0x1, {}},
        {GetMetaClassDescription<ContainerInterface>(), 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d->GetName().c_str());
        EXPECT_EQ(c.d->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised), c.flags);
        std::vector<std::string> names;
        for (MetaMemberDescription* m = c.d->mpFirstMember; m; m = m->mpNextMember)
            names.emplace_back(m->mpName);
        EXPECT_EQ(names, c.members);
    }
    MetaClassDescription* ptr = GetMetaClassDescription<Ptr<PtrBase>>();
    EXPECT_EQ(ptr->mClassSize, 8);
    EXPECT_EQ(ptr->mMetaOperationsList, nullptr);
    EXPECT_EQ(ptr->New(), nullptr);
    MetaMemberDescription* base = GetMetaClassDescription<EnumVTextAlignmentType>()->FindMember("Baseclass_EnumBase");
    EXPECT_EQ(base->mOffset, GetMetaClassDescription<EnumVTextAlignmentType>()->FindMember("mVal")->mOffset);
    EXPECT_EQ(base->mFlags, MetaMemberDescription::eFlag_BaseClass);
}

TEST_F(ValueTypeDescriptionsTest, ValueNamesRunFromLastToFirst)
{
    MetaMemberDescription* value = GetMetaClassDescription<EnumHTextAlignmentType>()->FindMember("mVal");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->mFlags, MetaMemberDescription::eFlag_Enum);
    std::vector<std::string> names;
    for (MetaEnumDescription* e = value->mpEnumDescriptions; e; e = e->mpNext)
        names.emplace_back(e->mpEnumName);
    EXPECT_EQ(names, (std::vector<std::string>{"Right Justified", "Centered", "Left Justified", "None"}));
}

TEST_F(ValueTypeDescriptionsTest, TextAlignmentFromText)
{
    TextAlignmentType t;
    EXPECT_EQ(ValueFromText(t, "Middle"), eMetaOp_Succeed);
    EXPECT_EQ(t.mAlignmentType, 16);
    EXPECT_EQ(ValueFromText(t, "middle"), eMetaOp_Succeed);
    EXPECT_EQ(t.mAlignmentType, 16);
    EXPECT_EQ(ValueFromText(t, "Right Justified"), eMetaOp_Succeed);
    EXPECT_EQ(t.mAlignmentType, 4);
    EXPECT_EQ(ValueFromText(t, "None"), eMetaOp_Succeed);
    EXPECT_EQ(t.mAlignmentType, 0);
}

TEST_F(ValueTypeDescriptionsTest, EnumWrapperText)
{
    EnumVTextAlignmentType v;
    v.mVal = 7;
    String out("kept");
    EXPECT_EQ(ToText(v, out), eMetaOp_Fail);
    EXPECT_STREQ(out.c_str(), "kept");
    v.mVal = 2;
    EXPECT_EQ(ToText(v, out), eMetaOp_Succeed);
    EXPECT_STREQ(out.c_str(), "Middle");
    EXPECT_EQ(ValueFromText(v, "Bottom"), eMetaOp_Succeed);
    EXPECT_EQ(v.mVal, 3);
    EXPECT_EQ(ValueFromText(v, "Bottom "), eMetaOp_Fail);
    EXPECT_EQ(ValueFromText(v, "Bot"), eMetaOp_Fail);
    EXPECT_EQ(v.mVal, 3);
    EnumVTextAlignmentType w;
    w.mVal = 3;
    EXPECT_TRUE(ValueEqual(v, w));
    w.mVal = 1;
    EXPECT_FALSE(ValueEqual(v, w));
}

TEST_F(ValueTypeDescriptionsTest, Conversions)
{
    struct Case
    {
        int32_t source;
        int32_t horizontal;
        int32_t vertical;
    };
    const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {4, 3, 0}, {6, 0, 0}, {8, 0, 1}, {16, 0, 2}, {32, 0, 3}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        EnumHTextAlignmentType h;
        h.mVal = 99;
        EnumVTextAlignmentType v;
        v.mVal = 99;
        EXPECT_EQ(ValueConvert(h, TextAlignmentType{c.source}), eMetaOp_Succeed);
        EXPECT_EQ(ValueConvert(v, TextAlignmentType{c.source}), eMetaOp_Succeed);
        EXPECT_EQ(h.mVal, c.horizontal) << c.source;
        EXPECT_EQ(v.mVal, c.vertical) << c.source;
    }
    EnumHTextAlignmentType h;
    EXPECT_EQ(ValueConvert(h, 2), eMetaOp_Succeed);
    EXPECT_EQ(h.mVal, 2);

    Flags flags;
    EXPECT_EQ(ValueConvert(flags, 0x30), eMetaOp_Succeed);
    EXPECT_EQ(flags.mFlags, 0x30u);
    EXPECT_EQ(ValueConvert(flags, 1.0f), eMetaOp_Fail);
    int32_t i = 0;
    EXPECT_EQ(ValueConvert(i, Flags(5)), eMetaOp_Succeed);
    EXPECT_EQ(i, 5);

    ColorHDR hdr{0.5f, 0.25f, 1.0f, 2.0f};
    Color color;
    EXPECT_EQ(ValueConvert(color, hdr), eMetaOp_Succeed);
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 2.0f);
    EXPECT_EQ(color.a, 1.0f);
    EXPECT_EQ(ValueConvert(hdr, Color(0.1f, 0.2f, 0.3f, 0.4f)), eMetaOp_Succeed);
    EXPECT_EQ(hdr.intensity, 1.0f);
    EXPECT_EQ(hdr.g, 0.2f);
    float f = 0;
    hdr.intensity = 3.5f;
    EXPECT_EQ(ValueConvert(f, hdr), eMetaOp_Succeed);
    EXPECT_EQ(f, 3.5f);

    Symbol s;
    EXPECT_EQ(ValueConvert(s, String("Name")), eMetaOp_Succeed);
    EXPECT_EQ(s, Symbol("name"));
    EXPECT_EQ(ValueConvert(s, 5), eMetaOp_Fail);
}

TEST_F(ValueTypeDescriptionsTest, VectorTextFollowsTheCommaRule)
{
    struct Case
    {
        const char* text;
        Vector3 expected;
    };
    const Case cases[] = {
        {"1", {1, 1, 1}},     {"1,2", {1, 2, 2}}, {"1,", {1, 0, 0}},
        {"1,2,3", {1, 2, 3}}, {"", {0, 0, 0}},    {"x,2,3", {0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Vector3 v{9, 9, 9};
        EXPECT_EQ(ValueFromText(v, c.text), eMetaOp_Succeed);
        EXPECT_EQ(v.x, c.expected.x) << c.text;
        EXPECT_EQ(v.y, c.expected.y) << c.text;
        EXPECT_EQ(v.z, c.expected.z) << c.text;
    }
    Vector3 v{1.25f, -2.5f, 1234.125f};
    String text;
    EXPECT_EQ(ToText(v, text), eMetaOp_Succeed);
    EXPECT_STREQ(text.c_str(), "1.250000,-2.500000,1234.125000");
    Vector3 back;
    ValueFromText(back, text.c_str());
    EXPECT_EQ(back.z, v.z);

    ColorHDR hdr{0.5f, 0.25f, 0.125f, 7.0f};
    EXPECT_EQ(ToText(hdr, text), eMetaOp_Succeed);
    EXPECT_STREQ(text.c_str(), "0.500000,0.250000,0.125000");
    ColorHDR readBack;
    readBack.intensity = 3.0f;
    ValueFromText(readBack, text.c_str());
    EXPECT_EQ(readBack.b, 0.125f);
    EXPECT_EQ(readBack.intensity, 3.0f);
}

TEST_F(ValueTypeDescriptionsTest, Equivalences)
{
    EXPECT_TRUE(ValueEqual(Vector2{0.0f, 0.0f}, Vector2{0.0005f, 0.0f}));
    EXPECT_FALSE(ValueEqual(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0005f, 0.0f, 0.0f}));
    EXPECT_TRUE(ValueEqual(Vector3{1.0f, 2.0f, 3.0f}, Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(ValueEqual(Color(std::nanf(""), 0, 0, 1), Color(5, 0, 0, 1)));
    EXPECT_FALSE(ValueEqual(Color(1, 0, 0, 1), Color(1, 0, 0, 0.5f)));
    EXPECT_FALSE(ValueEqual(ColorHDR{1, 1, 1, 1}, ColorHDR{1, 1, 1, 2}));
    Quaternion q;
    q.x = 0.5f;
    q.y = 0.5f;
    q.z = 0.5f;
    q.w = 0.5f;
    Quaternion negated;
    negated.x = -0.5f;
    negated.y = -0.5f;
    negated.z = -0.5f;
    negated.w = -0.5f;
    EXPECT_FALSE(ValueEqual(q, negated));
    EXPECT_TRUE(ValueEqual(q, q));
    EXPECT_TRUE(ValueEqual(Symbol("a"), Symbol("A")));
    EXPECT_FALSE(ValueEqual(Symbol("a"), Symbol("b")));
    Vector4 four{1, 2, 3, 4};
    Vector4 other{1, 2, 3, 4};
    EXPECT_TRUE(ValueEqual(four, other)); // member-wise default
    other.w = -0.0f;
    four.w = 0.0f;
    EXPECT_FALSE(ValueEqual(four, other)); // each float bitwise
}

TEST_F(ValueTypeDescriptionsTest, VectorsCompareByDistanceQuaternionsByOrderedComponents)
{
    const float nan = std::nanf("");
    struct VectorCase
    {
        Vector3 a, b;
        bool equal;
    };
    const VectorCase vectors[] = {
        {{0, 0, 0}, {0.0001f, 0.0001f, 0.0001f}, false}, // squared distance 3e-8
        {{0, 0, 0}, {0.00005f, 0, 0}, true},             // squared distance 2.5e-9
        {{1, 2, 3}, {nan, 2, 3}, true},                  // a NaN distance is no distance
        {{1, 2, 3}, {1, 2, 3.01f}, false},
    };
    for (const VectorCase& c : vectors)
        EXPECT_EQ(ValueEqual(c.a, c.b), c.equal) << c.b.x << "," << c.b.y << "," << c.b.z;

    struct QuaternionCase
    {
        Quaternion a, b;
        bool equal;
    };
    const QuaternionCase quaternions[] = {
        {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), false}, // the same rotation, other components
        {Quaternion(0, 0, 0, 1), Quaternion(nan, 0, 0, 1), true},
        {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1e-7f, 1), false},
    };
    for (const QuaternionCase& c : quaternions)
        EXPECT_EQ(ValueEqual(c.a, c.b), c.equal) << c.b.x << "," << c.b.z << "," << c.b.w;
}

TEST_F(ValueTypeDescriptionsTest, SymbolsKeepNoText)
{
    Symbol s("something");
    String out("x");
    EXPECT_EQ(ToText(s, out), eMetaOp_Succeed);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_EQ(ValueFromText(s, ""), eMetaOp_Succeed);
    EXPECT_EQ(s.GetCRC(), 0u);
    EXPECT_EQ(ValueFromText(s, "Abc"), eMetaOp_Succeed);
    EXPECT_EQ(s, Symbol("abc"));
}

TEST_F(ValueTypeDescriptionsTest, DlgObjIDHasOneSymbolMember)
{
    MetaClassDescription* d = GetMetaClassDescription<DlgObjID>();
    EXPECT_STREQ(d->GetName().c_str(), "DlgObjID");
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mID");
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<Symbol>());
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    DlgObjID id(Symbol("node"));
    d->Construct(&id);
    EXPECT_EQ(id.mID.GetCRC(), 0u);
    DlgObjID a(Symbol("x")), b(Symbol("x")), c(Symbol("y"));
    EXPECT_TRUE(ValueEqual(a, b)); // member-wise through Symbol
    EXPECT_FALSE(ValueEqual(a, c));
}

TEST_F(ValueTypeDescriptionsTest, NewObjectsThroughDescriptions)
{
    auto* hdr = static_cast<ColorHDR*>(GetMetaClassDescription<ColorHDR>()->New());
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->intensity, 1.0f);
    EXPECT_EQ(hdr->r, 0.0f);
    GetMetaClassDescription<ColorHDR>()->Delete(hdr);
    auto* four = static_cast<Vector4*>(GetMetaClassDescription<Vector4>()->New());
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->x + four->y + four->z + four->w, 0.0f);
    GetMetaClassDescription<Vector4>()->Delete(four);
    auto* color = static_cast<Color*>(GetMetaClassDescription<Color>()->New());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->a, 1.0f);
    GetMetaClassDescription<Color>()->Delete(color);
    auto* flags = static_cast<Flags*>(GetMetaClassDescription<Flags>()->New());
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->mFlags, 0u);
    GetMetaClassDescription<Flags>()->Delete(flags);
}
} // namespace
