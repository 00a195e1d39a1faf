// The localised texts: a language name converted into LocalizeInfo under the installed languages,
// and the stored form of a line's text in one language.

#include <gtest/gtest.h>

#include <cstring>

#include "core/text/Symbol.h"
#include "meta/MetaOperations.h"
#include "resources/language/LanguageResLocal.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// English 1, French 2, German 3; any other name is not installed.
int32_t LocalizedTextIndexOf(const Symbol& language)
{
    if (language == Symbol("english"))
        return 1;
    if (language == Symbol("french"))
        return 2;
    if (language == Symbol("german"))
        return 3;
    return -1;
}

uint32_t ConvertLanguage(const char* name, uint32_t before)
{
    LocalizeInfo info;
    info.mFlags = Flags(before);
    Symbol language(name);
    MetaOperationConvertFrom convert;
    convert.mpFrom = &language;
    convert.mpFromDescription = GetMetaClassDescription<Symbol>();
    EXPECT_EQ(PerformMetaOperation(&info, GetMetaClassDescription<LocalizeInfo>(), nullptr, eMetaOpId_ConvertFrom,
                                   nullptr, &convert),
              eMetaOp_Succeed);
    return info.mFlags.mFlags;
}
} // namespace

TEST(LocalizeInfo, ConvertsALanguageNameUnderTheInstalledRange)
{
    struct Case
    {
        const char* mpLanguage;
        int32_t mFirst;
        int32_t mLast;
        uint32_t mExpected;
    };
    const Case cases[] = {
        {"french", 1, 5, 2},  {"german", 1, 5, 3}, {"german", 1, 2, 0}, // installed index past the range
        {"klingon", 1, 5, 1},                                           // not installed: index 1 while 1 is in range
        {"klingon", 2, 5, 0},                                           // not installed and 1 out of range
        {"english", 2, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpLanguage);
        InstalledLanguages languages;
        languages.mFirst = c.mFirst;
        languages.mLast = c.mLast;
        languages.mpIndexOf = &LocalizedTextIndexOf;
        SetInstalledLanguages(&languages);
        // Earlier flags are replaced, not kept.
        EXPECT_EQ(ConvertLanguage(c.mpLanguage, 0xFFFF0000u), c.mExpected);
        SetInstalledLanguages(nullptr);
    }
    EXPECT_EQ(ConvertLanguage("english", 7), 0u);
}

TEST(LocalizeInfo, OtherSourcesConvertByDefault)
{
    LocalizeInfo source;
    source.mFlags = Flags(0x1234);
    LocalizeInfo target;
    MetaOperationConvertFrom convert;
    convert.mpFrom = &source;
    convert.mpFromDescription = GetMetaClassDescription<LocalizeInfo>();
    const int32_t result = PerformMetaOperation(&target, GetMetaClassDescription<LocalizeInfo>(), nullptr,
                                                eMetaOpId_ConvertFrom, nullptr, &convert);
    EXPECT_EQ(result,
              MetaOperation_ConvertFrom_Default(&target, GetMetaClassDescription<LocalizeInfo>(), nullptr, &convert));
    EXPECT_EQ(GetMetaClassDescription<LocalizeInfo>()->mClassSize, 4);
}

TEST(LanguageResLocalStoredForm, ReadsBackItsTextsAndLanguage)
{
    LanguageResLocal local;
    local.mPrefix = "GUARD:";
    local.mText = "Halt.";
    local.mLocalInfo.mFlags = Flags(3);
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(local, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    // Both texts and the 4-byte flags are stored.
    EXPECT_GE(DefaultSection(stream).size(), std::strlen("GUARD:") + std::strlen("Halt.") + 4);

    LanguageResLocal back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mPrefix, local.mPrefix);
    EXPECT_EQ(back.mText, local.mText);
    EXPECT_EQ(back.mLocalInfo.mFlags.mFlags, 3u);
    EXPECT_EQ(GetMetaClassDescription<LanguageResLocal>()->mFlags & 0x8u, 0x8u);
}
