// ScriptEnum: its description and the operations that compare it and give it as text.

#include <gtest/gtest.h>

#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "script/lua/ScriptEnum.h"

namespace
{

TEST(ScriptEnumTest, DescribedAsItsTextWithItsOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<ScriptEnum>();
    EXPECT_EQ(d->GetName(), String("ScriptEnum"));
    EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_ScriptEnum, 0u);
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mCurValue");
    EXPECT_EQ(d->mpFirstMember->mOffset, 0);
    // The mixing layer brings the mixer and the computed value, so keyframed tracks of it mix.
    EXPECT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);
    EXPECT_NE(d->GetOperation(eMetaOpId_CreateComputedValue), nullptr);
}

TEST(ScriptEnumTest, ComparesAndConvertsThroughItsText)
{
    MetaClassDescription* d = GetMetaClassDescription<ScriptEnum>();
    ScriptEnum value{String("eOpen")};
    String text;
    EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(text, String("eOpen"));

    ScriptEnum parsed;
    String input("eClosed");
    EXPECT_EQ(PerformMetaOperation(&parsed, d, nullptr, eMetaOpId_FromString, nullptr, &input), eMetaOp_Succeed);
    EXPECT_EQ(parsed.mCurValue, String("eClosed"));

    struct EqualCase
    {
        const char* mpOther;
        bool mEqual;
    };
    for (const EqualCase c : {EqualCase{"eOpen", true}, EqualCase{"eopen", false}, EqualCase{"", false}})
    {
        ScriptEnum other{String(c.mpOther)};
        MetaOperationEquivalence record{!c.mEqual, &other};
        EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_Equivalence, nullptr, &record), eMetaOp_Succeed);
        EXPECT_EQ(record.mbEqual, c.mEqual) << c.mpOther;
    }
}

} // namespace
