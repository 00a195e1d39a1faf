// The length of an older line: a silent line's acting command, found once until a setter runs,
// then the voice's length, then the estimate from the text under the timed-text preferences; and
// the length and attach operations its description answers with.

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LanguageResource.h"
#include "meta/MetaOperations.h"

namespace
{
using LanguageResourceLengthTest = LocalizationFixture;

TEST_F(LanguageResourceLengthTest, LengthsComeFromASilentCommandTheVoiceOrTheText)
{
    CacheNew<SoundData>("older_line_voice.wav")->mLength = 4.0f;
    struct Case
    {
        const char* mpWhat;
        const char* mpText;
        bool mSilent;
        bool mVoiced;
        float mExpected;
    };
    const Case cases[] = {
        {"40 bytes of text", "forty bytes of text, no voice, no length", false, false, 3.0f},
        {"10 bytes of text", "ten bytes.", false, false, 1.0f},
        {"a voiced line", "ten bytes.", false, true, 4.0f},
        {"a silent command before the voice", "{silent 2.5} quiet", true, true, 2.5f},
        {"only the first silent command counts", "{act wave} {s 2.5} {silent 4}", true, false, 2.5f},
        {"a first silent command without a length", "{s} {silent 4}", true, false, 14 * 0.075f},
        {"a silent command falls to the voice", "{s 0}", true, true, 4.0f},
        {"a length on a voiced line", "{silent 2.5}", false, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LanguageResource line;
        line.SetID(41);
        line.SetText(String(c.mpText));
        if (c.mSilent)
            line.mFlags.Set(LanguageResource::eFlag_IsSilent);
        if (c.mVoiced)
            line.SetVoiceData(Handle<SoundData>::HandleFromName(Symbol("older_line_voice.wav")));
        EXPECT_FLOAT_EQ(line.GetLength(), c.mExpected);
        float operation = 0.0f;
        EXPECT_EQ(PerformMetaOperation(&line, GetMetaClassDescription<LanguageResource>(), nullptr, eMetaOpId_GetLength,
                                       nullptr, &operation),
                  eMetaOp_Succeed);
        EXPECT_FLOAT_EQ(operation, c.mExpected);
    }
}

TEST_F(LanguageResourceLengthTest, ASilentLengthIsFoundOnceUntilASetterRuns)
{
    LanguageResource line;
    line.SetText(String("{silent 2.5}"));
    line.mFlags.Set(LanguageResource::eFlag_IsSilent);
    EXPECT_FLOAT_EQ(line.GetLength(), 2.5f);
    // Written behind the setters' back: the found length stays.
    line.mText = "{silent 6}";
    EXPECT_FLOAT_EQ(line.GetLength(), 2.5f);
    line.SetShared(true);
    EXPECT_FLOAT_EQ(line.GetLength(), 6.0f);
    line.SetText(String("{act wave}"));
    EXPECT_FLOAT_EQ(line.GetLength(), 1.0f);
}

TEST_F(LanguageResourceLengthTest, ThePreferencesScaleTheTextEstimate)
{
    Prefs().SetKeyValue(Symbol("Timed Text Seconds Per Letter"), 0.5f);
    Prefs().SetKeyValue(Symbol("Timed Text Min Seconds"), 2.0f);
    LanguageResource line;
    line.SetText(String("abc"));
    EXPECT_FLOAT_EQ(line.GetLength(), 2.0f);
    line.SetText(String("abcdefgh"));
    EXPECT_FLOAT_EQ(line.GetLength(), 4.0f);
}
} // namespace
