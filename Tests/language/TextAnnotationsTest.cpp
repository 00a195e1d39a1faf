// Delimited spans of dialog texts, stripping a line for display, and the acting commands inside
// braces as far as line lengths need them.

#include <gtest/gtest.h>

#include "chore/ActingCommand.h"
#include "language/LanguageDB.h"
#include "language/TextAnnotations.h"
#include "script/lua/LanguageResProxy.h"

namespace
{
TEST(TextAnnotationsTest, StrippingRemovesRemarksAndCommandsWithTheirSpaces)
{
    struct Case
    {
        const char* mpText;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"Hello [smiles] there.", "Hello there."},    {"[aside] Hello.", "Hello."},
        {"Stop.  {silent 2} Now.", "Stop.  Now."},    {"An [open remark", "An [open remark"},
        {"Keep [one] and {two} out", "Keep and out"}, {"  padded  ", "padded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        String text(c.mpText);
        EXPECT_EQ(StripTextAnnotations(text), String(c.mpExpected));
    }
}

TEST(TextAnnotationsTest, SpansAreFoundInOrderAndUnclosedOnesDropped)
{
    DCArray<String> pieces;
    ExtractDelimitedText(String("a {one} b {t{wo} c {open"), pieces, "{", "}");
    ASSERT_EQ(pieces.GetSize(), 2);
    EXPECT_EQ(pieces[0], String("one"));
    EXPECT_EQ(pieces[1], String("t{wo"));
    DCArray<Range> ranges;
    FindDelimitedRanges(String("x<B>y</b>"), ranges, "<b>", "</B>");
    ASSERT_EQ(ranges.GetSize(), 1);
    EXPECT_EQ(ranges[0].min, 1);
    EXPECT_EQ(ranges[0].max, 8);
    // A delimiter that starts with a letter is found in either case.
    FindDelimitedRanges(String("say Qhiq now"), ranges, "q", "Q");
    ASSERT_EQ(ranges.GetSize(), 1);
    EXPECT_EQ(ranges[0].min, 4);
    EXPECT_EQ(ranges[0].max, 7);
}

// The silent commands a line's length comes from ("name=value" is no form of the grammar: the
// word after "s" must be a number for the command to give a length).
TEST(ActingCommandTest, SilentCommandsGiveTheLineLength)
{
    struct Case
    {
        const char* mpPiece;
        bool mValid;
        bool mHasLength;
        float mLength;
    };
    for (const Case& c :
         {Case{"silent 2.5", true, true, 2.5f}, Case{"s linelength=1.25", true, false, 0.0f},
          Case{"s 1.25", true, true, 1.25f}, Case{"silent", true, false, 0.0f}, Case{"SILENT 2", false, false, 0.0f},
          Case{"act wave", false, false, 0.0f}, Case{"", false, false, 0.0f}})
    {
        SCOPED_TRACE(c.mpPiece);
        ActingCommand command;
        EXPECT_EQ(ParseActingCommands(command, String(c.mpPiece), String()), c.mValid);
        EXPECT_EQ(command.mbParsed, c.mValid);
        float length = 0.0f;
        EXPECT_EQ(command.GetFloatParam(String("linelength"), length), c.mHasLength);
        EXPECT_EQ(length, c.mLength);
    }
}

TEST(LanguageResProxyTextTest, AProxyShowsItsLineInItsDatabasesLanguage)
{
    LanguageDB db;
    const uint32_t id = MakeLanguageResID(1, 1, 1);
    LanguageRes& line = db.mLanguageResources[static_cast<ulong32>(id)];
    line.mID = id;
    line.mLocalData.AddDefault()->mText = "Hello.";
    db.AddToLoadedList();
    LanguageResProxy proxy;
    proxy.mID = id;
    EXPECT_EQ(GetLanguageResText(proxy), String("Hello."));
    proxy.mID = id + 1;
    EXPECT_TRUE(GetLanguageResText(proxy).empty());
}
} // namespace
