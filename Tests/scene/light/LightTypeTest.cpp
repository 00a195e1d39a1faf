// The light type's text forms, its kinds and its description as start-up registers it.

#include <gtest/gtest.h>

#include <string>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/light/LightType.h"

namespace
{
constexpr int32_t kUntouched = -77;

struct LightTypeTextCase
{
    const char* text;
    int32_t value; // kUntouched: refused
};

const LightTypeTextCase kTextCases[] = {
    {"Directional", 0},
    {"directional", 0},
    {"Point Light", 1},
    {"Local Ambient Light", 2},
    {"Directional casting shadows", 3},
    {"directional scene shadows", 9},
    {"Point casting shadows", 4},
    {"Gobo shadows", 5},
    {"Gobo color", 6},
    {"Gobo Color", 6}, // the enumeration's own name for 6, accepted through the case rule
    {"GOBO COLOR", 6},
    {"Point Light Simple", 7},
    {"Local Ambient Falloff", 8},
    {"Lightmap Specular", 10},
    // The enumeration's names for 3 and 4 are not among the accepted texts.
    {"Directional shadows", kUntouched},
    {"Point shadows", kUntouched},
    // Lengths must be equal: a blank at either end refuses the text.
    {" Directional", kUntouched},
    {"Directional ", kUntouched},
    {"Point", kUntouched},
    {"", kUntouched},
    {"3", kUntouched},
};

TEST(LightTypeTest, AcceptedTextsGiveTheirValuesAndOthersAreRefused)
{
    for (const LightTypeTextCase& c : kTextCases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int32_t value = kUntouched;
        EXPECT_EQ(LightType::FromString(&value, nullptr, nullptr, String(c.text)), c.value != kUntouched);
        EXPECT_EQ(value, c.value);

        // The same through the described from-text operation.
        LightType type;
        type.mLightType = kUntouched;
        String text(c.text);
        EXPECT_EQ(PerformMetaOperation(&type, GetMetaClassDescription<LightType>(), nullptr, eMetaOpId_FromString,
                                       nullptr, &text),
                  c.value != kUntouched ? eMetaOp_Succeed : eMetaOp_Fail);
        EXPECT_EQ(type.mLightType, c.value);
    }
}

TEST(LightTypeTest, BytesAboveAsciiCompareAsTheyAre)
{
    // "Point Light" with a Latin-1 capital I with grave (0xCC) in place of the i: no case folding
    // happens above 0x7F, so it does not match.
    int32_t value = kUntouched;
    EXPECT_FALSE(LightType::FromString(&value, nullptr, nullptr, String("Po\xCCnt Light")));
    EXPECT_EQ(value, kUntouched);
}

TEST(LightTypeTest, KindsFollowTheValue)
{
    const bool directional[] = {true, false, false, true, false, false, false, false, false, true, false, false};
    const bool shadow[] = {false, false, false, true, true, true, true, false, false, true, false, false};
    for (int32_t type = 0; type <= 11; ++type)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(LightType::IsDirectionalKind(type), directional[type]);
        EXPECT_EQ(LightType::IsShadowKind(type), shadow[type]);
    }
    EXPECT_FALSE(LightType::IsDirectionalKind(-1));
    EXPECT_FALSE(LightType::IsShadowKind(-1));
}

TEST(LightTypeTest, DescriptionIsOneEnumeratedWordWithItsNames)
{
    MetaClassDescription* d = GetMetaClassDescription<LightType>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "LightType");
    EXPECT_EQ(d->mClassSize, 4);
    EXPECT_EQ(d->mFlags & 0x8008u, 0u); // not an enum wrapper
    ASSERT_NE(d->mpFirstMember, nullptr);
    const MetaMemberDescription* member = d->mpFirstMember;
    EXPECT_STREQ(member->mpName, "mLightType");
    EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(member->mFlags, 0x40u);
    EXPECT_EQ(member->mpNextMember, nullptr);

    // Walked from the last value down, as the names are listed.
    const char* const names[] = {"Lightmap Specular",
                                 "Directional scene shadows",
                                 "Local Ambient Falloff",
                                 "Point Light Simple",
                                 "Gobo Color",
                                 "Gobo Shadows",
                                 "Point shadows",
                                 "Directional shadows",
                                 "Local Ambient Light",
                                 "Point Light",
                                 "Directional"};
    const MetaEnumDescription* value = member->mpEnumDescriptions;
    for (int i = 0; i < 11; ++i)
    {
        ASSERT_NE(value, nullptr) << i;
        EXPECT_STREQ(value->mpEnumName, names[i]);
        EXPECT_EQ(value->mEnumIntValue, 10 - i);
        value = value->mpNext;
    }
    EXPECT_EQ(value, nullptr);

    EXPECT_NE(d->GetOperation(eMetaOpId_FromString), nullptr);
    EXPECT_EQ(d->GetOperation(eMetaOpId_ToString), nullptr);
    EXPECT_EQ(LightType().mLightType, LightType::ePointLight);
}
} // namespace
