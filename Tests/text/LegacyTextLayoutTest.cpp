#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "playback/PlaybackController.h"
#include "support/F10Font.h"
#include "text/LegacyTextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LegacyTextFlags;

struct LegacyLayoutTest : ::testing::Test
{
    std::unique_ptr<Font> font = MakeF10Font();
    LegacyTextLayout layout;

    void Wrap(float width, uint32_t alignment = kLeft)
    {
        layout.mFlags = alignment | kWrap;
        layout.mWrapWidth = width;
    }
    std::vector<std::string> Lines(std::string_view text)
    {
        std::vector<String> lines;
        const int32_t count = layout.LayoutLines(*font, text, &lines);
        EXPECT_EQ(count, static_cast<int32_t>(lines.size()));
        std::vector<std::string> out;
        for (const String& line : lines)
            out.emplace_back(line.c_str(), line.size());
        return out;
    }
    std::vector<int32_t> Pages(std::string_view text)
    {
        layout.BuildPageTable(*font, text);
        return layout.mPageStarts;
    }
};

// The word measure as a fresh walk from the position, one character at a time.
// With bytes, each byte is one character (a font that is not unicode).
float LiteralWordWidth(const LegacyTextLayout& layout, const Font& font, std::string_view text, size_t pos,
                       bool bytes = false)
{
    float sum = 0.0f;
    uint32_t previous = 0;
    bool seen = false;
    const char* p = text.data() + pos;
    const char* end = text.data() + text.size();
    while (p < end)
    {
        const char* next = p;
        const uint32_t c = bytes ? static_cast<unsigned char>(*next++) : UTF8DecodeChecked(next, end);
        seen = seen || c != 32;
        if (seen && previous != 0 && LegacyCanBreakBetween(previous, c))
            break;
        sum += layout.GetAdvance(font, c);
        previous = c;
        p = next;
    }
    return sum;
}

TEST_F(LegacyLayoutTest, AWordThatPassesTheWidthStartsTheNextLineAndPage)
{
    Wrap(50.0f);
    layout.mMaxLines = 0;
    EXPECT_EQ(Lines("abc def"), (std::vector<std::string>{"abc", "def"}));
    layout.mMaxLines = 1;
    EXPECT_EQ(Lines("abc def"), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(Pages("abc def"), (std::vector<int32_t>{0, 4, 7}));
}

TEST_F(LegacyLayoutTest, AtAnEdgeWidthTheLinesKeepOneLineWhileThePageTableBreaks)
{
    // The line list tests the pen before the character's own advance; the page table after it.
    Wrap(65.0f);
    layout.mMaxLines = 0;
    EXPECT_EQ(Lines("abc def"), (std::vector<std::string>{"abc def"}));
    layout.mMaxLines = 1;
    EXPECT_EQ(Pages("abc def"), (std::vector<int32_t>{0, 4, 7}));
}

TEST_F(LegacyLayoutTest, PagesHoldTheMaximumNumberOfLines)
{
    Wrap(25.0f);
    layout.mMaxLines = 2;
    EXPECT_EQ(Pages("aa bb cc dd ee"), (std::vector<int32_t>{0, 6, 12, 14}));
    EXPECT_EQ(layout.GetNumPages(*font, "aa bb cc dd ee"), 3);
    layout.mMaxLines = 0;
    EXPECT_EQ(Pages("aa bb cc dd ee"), (std::vector<int32_t>{0, 14}));
    layout.mFlags = kLeft;
    layout.mMaxLines = 1;
    EXPECT_EQ(Pages("aa bb cc dd ee"), (std::vector<int32_t>{0, 14}));
}

TEST_F(LegacyLayoutTest, LatinTextBreaksOnlyBeforeWhitespace)
{
    // A word wider than the width is never broken inside.
    Wrap(30.0f);
    layout.mMaxLines = 1;
    EXPECT_EQ(Pages("abcdefghij"), (std::vector<int32_t>{0, 10}));
    // The line list alone wraps a word once the pen has passed the width, keeping the character
    // it was tested at and counting that character's advance on the new line.
    layout.mMaxLines = 0;
    EXPECT_EQ(Lines("abcdefghij"), (std::vector<std::string>{"abcde", "fghi", "j"}));

    struct Case
    {
        uint32_t a, b;
        bool canBreak;
    };
    const Case cases[] = {
        {'a', 'b', false},       {'a', ' ', true},        {'a', '\t', true},       {'a', '\n', true},
        {'.', 'a', false},       {'a', '(', false},       {0xE9, 0xFC, false},     {0x4E00, 0x4E01, true},
        {'a', 0x4E00, true},     {0x4E00, 0x3002, false}, {0x300C, 0x4E00, false}, {'(', 0x4E00, false},
        {0x4E00, 0x31F5, false}, {0x4E00, '!', false},    {0x4E00, 0xFF01, false}, {0xFF08, 0x4E00, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegacyCanBreakBetween(c.a, c.b), c.canBreak) << std::hex << c.a << " " << c.b;
}

TEST_F(LegacyLayoutTest, TheLineListStopsOneLineBeforeTheLineLimit)
{
    Wrap(25.0f);
    layout.mMaxLines = 3;
    EXPECT_EQ(Lines("aa bb cc dd"), (std::vector<std::string>{"aa", "bb"}));
    layout.mMaxLines = 0;
    EXPECT_EQ(Lines("aa bb cc dd"), (std::vector<std::string>{"aa", "bb", "cc", "dd"}));
    // Newlines count past the limit.
    layout.mMaxLines = 2;
    layout.mFlags = kLeft;
    EXPECT_EQ(layout.LayoutLines(*font, "a\nb\nc", nullptr), 3);
}

TEST_F(LegacyLayoutTest, ATabIsTwoSpacesOnlyInTheLineList)
{
    // F10 has no tab glyph: the measures add its empty glyph's advance, the line list two space widths.
    Wrap(35.0f);
    layout.mMaxLines = 1;
    EXPECT_EQ(Lines("\tx y"), (std::vector<std::string>{"\tx", "y"}));
    EXPECT_EQ(Pages("\tx y"), (std::vector<int32_t>{0, 4}));
    layout.mFlags = kLeft;
    EXPECT_FLOAT_EQ(layout.MeasureLineWidth(*font, "\tx", 0), 10.0f + font->GetGlyph(9).mXAdvance);
}

TEST_F(LegacyLayoutTest, NewlinesEndLinesAndKeepTheirCharacter)
{
    layout.mFlags = kLeft;
    EXPECT_EQ(Lines("ab\ncd"), (std::vector<std::string>{"ab\n", "cd"}));
    EXPECT_EQ(Lines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(layout.LayoutLines(*font, "", nullptr), 1);
    EXPECT_FLOAT_EQ(layout.MeasureLineWidth(*font, "ab\ncd", 0), 20.0f);
    EXPECT_FLOAT_EQ(layout.MeasureLineWidth(*font, "ab\ncd", 3), 20.0f);
}

TEST_F(LegacyLayoutTest, TheBlockOffsetCountsBreaksLessOneInLineHeights)
{
    layout.mFlags = kLeft;
    layout.mMaxLines = 0;
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, ""), -20.0f);
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc"), -20.0f);
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc\ndef"), 0.0f);
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc\ndef\nghi"), 20.0f);
    Wrap(50.0f);
    layout.mMaxLines = 0;
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc"), -20.0f);
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc def"), 0.0f);
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc def ghi"), 20.0f);
    // The line limit stops the count.
    layout.mMaxLines = 2;
    EXPECT_FLOAT_EQ(layout.MeasureBlockOffset(*font, "abc def ghi"), 0.0f);
    // The leading does not scale the offset; the first line's y follows the vertical alignment.
    layout.mLeading = 2.0f;
    layout.mFlags = kLeft | kTop;
    EXPECT_FLOAT_EQ(layout.GetFirstLineY(*font, "abc"), -20.0f);
    layout.mFlags = kLeft | kBottom;
    EXPECT_FLOAT_EQ(layout.GetFirstLineY(*font, "abc"), 0.0f);
    layout.mFlags = kLeft;
    EXPECT_FLOAT_EQ(layout.GetFirstLineY(*font, "abc"), -10.0f);
}

TEST_F(LegacyLayoutTest, LinesStartByTheHorizontalAlignment)
{
    layout.mFlags = kLeft;
    EXPECT_FLOAT_EQ(layout.GetLineStartX(*font, "abcd", 0), 0.0f);
    layout.mFlags = kCentred;
    EXPECT_FLOAT_EQ(layout.GetLineStartX(*font, "abcd", 0), -20.0f);
    layout.mFlags = kRight;
    EXPECT_FLOAT_EQ(layout.GetLineStartX(*font, "abcd", 0), -40.0f);
    // With no horizontal bit the line ends at the anchor.
    layout.mFlags = 0;
    EXPECT_FLOAT_EQ(layout.GetLineStartX(*font, "abcd", 0), -40.0f);
    // Kerning scales every advance.
    layout.mKerning = 0.5f;
    EXPECT_FLOAT_EQ(layout.GetLineStartX(*font, "abcd", 0), -20.0f);
}

TEST_F(LegacyLayoutTest, TheRevealShowsThePagesCharactersAtThePlaybackSpeed)
{
    const std::string text = "abcdefghij";
    layout.mPlaybackSpeed = 5.0f;
    layout.BuildPageTable(*font, text);
    layout.mGlyphPages.assign(10, 0);
    struct Case
    {
        float percent;
        int32_t visible;
    };
    for (const Case& c : {Case{0.1f, 5}, Case{0.5f, 10}, Case{0.0f, 0}, Case{1.0f, 10}})
    {
        layout.mPercentToDisplay = c.percent;
        EXPECT_EQ(layout.GetVisibleGlyphCount(*font, text, 0), c.visible) << c.percent;
        EXPECT_EQ(layout.GetVisibleGlyphCount(*font, text, 1), 0) << c.percent;
    }
    // A speed of 0 shows nothing of a partly revealed text.
    layout.mPlaybackSpeed = 0.0f;
    layout.mPercentToDisplay = 0.5f;
    EXPECT_EQ(layout.GetVisibleGlyphCount(*font, text, 0), 0);
}

TEST_F(LegacyLayoutTest, AControllerRevealsTheTextAndPicksThePage)
{
    Ptr<PlaybackController> controller(new PlaybackController(Symbol("reveal")));
    layout.mpController = controller.Get();
    Wrap(25.0f);
    layout.mMaxLines = 2;
    const std::string text = "aa bb cc dd ee";
    // No controller length past 0.75: everything at once.
    controller->SetLength(0.5f);
    EXPECT_FLOAT_EQ(layout.GetRevealFraction(), 1.0f);
    controller->SetLength(10.75f);
    controller->SetTime(5.0f);
    EXPECT_FLOAT_EQ(layout.GetRevealFraction(), 0.5f);
    // Pages start at 0, 6/14 and 12/14 of the text.
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, text), 1);
    controller->SetTime(0.0f);
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, text), 0);
    controller->SetTime(10.75f);
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, text), 2);
    layout.mpController = nullptr;
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, text), 0);
}

// A line played in a chore follows the chore's time; its own time stays where it was set.
TEST_F(LegacyLayoutTest, AControllerFollowingItsParentRevealsByTheTimeInForce)
{
    Ptr<PlaybackController> chore(new PlaybackController(Symbol("reveal chore")));
    Ptr<PlaybackController> line(new PlaybackController(Symbol("reveal line")));
    chore->SetLength(10.75f);
    line->SetLength(10.75f);
    line->SetParent(chore);
    line->SyncTimeToParent();
    chore->SetTime(5.0f);
    ASSERT_FLOAT_EQ(line->mTime, 0.0f);
    ASSERT_FLOAT_EQ(line->mEffectiveTime, 5.0f);
    layout.mpController = line.Get();
    EXPECT_FLOAT_EQ(layout.GetRevealFraction(), 0.5f);
    Wrap(25.0f);
    layout.mMaxLines = 2;
    const std::string text = "aa bb cc dd ee";
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, text), 1);
    // Page 1 ends at 12 of 14 characters: the chore moves on by the line's share less the 5 it
    // had, to the line's 12/14.
    layout.mCurPage = 1;
    chore->SetLength(20.0f);
    ASSERT_TRUE(layout.AdvancePage(*font, text));
    EXPECT_FLOAT_EQ(chore->mTime, 10.75f * 12.0f / 14.0f);
    layout.mpController = nullptr;
}

TEST_F(LegacyLayoutTest, AdvancePageMovesTheRootToTheEndOfTheCurrentPage)
{
    Ptr<PlaybackController> root(new PlaybackController(Symbol("root")));
    Ptr<PlaybackController> child(new PlaybackController(Symbol("child")));
    root->SetLength(20.0f);
    child->SetLength(14.0f);
    child->SetParent(root);
    EXPECT_FALSE(layout.AdvancePage(*font, "aa bb cc dd ee"));
    layout.mpController = child.Get();
    Wrap(25.0f);
    layout.mMaxLines = 2;
    layout.mCurPage = 0;
    ASSERT_TRUE(layout.AdvancePage(*font, "aa bb cc dd ee"));
    // The first page ends at 6 of 14 characters: 6 time units of the child.
    EXPECT_FLOAT_EQ(root->mTime, 6.0f);
    EXPECT_TRUE(root->mFlags.Test(PlaybackController::eController_TimeJumped));
    EXPECT_TRUE(child->mFlags.Test(PlaybackController::eController_PageAdvanced));
    // On the last page the root is moved by what remains, at most to its own end.
    layout.mCurPage = 2;
    ASSERT_TRUE(layout.AdvancePage(*font, "aa bb cc dd ee"));
    EXPECT_FLOAT_EQ(root->mTime, 20.0f);
}

TEST_F(LegacyLayoutTest, AnEmptyTextShowsNothingOnPageZeroAndAdvancesToTheEnd)
{
    Ptr<PlaybackController> controller(new PlaybackController(Symbol("empty")));
    controller->SetLength(10.0f);
    controller->SetTime(3.0f);
    layout.mpController = controller.Get();
    layout.mPlaybackSpeed = 5.0f;
    layout.mPercentToDisplay = 0.5f;
    EXPECT_EQ(Pages(""), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(layout.GetPageAtControllerTime(*font, ""), 0);
    EXPECT_EQ(layout.GetVisibleGlyphCount(*font, "", 0), 0);
    ASSERT_TRUE(layout.AdvancePage(*font, ""));
    EXPECT_FLOAT_EQ(controller->mTime, 10.0f);

    // A root of no length takes the length it is given: it must never be handed a non-number.
    Ptr<PlaybackController> root(new PlaybackController(Symbol("empty root")));
    controller->SetTime(3.0f);
    controller->SetParent(root);
    ASSERT_TRUE(layout.AdvancePage(*font, ""));
    EXPECT_FALSE(std::isnan(root->mLength));
    EXPECT_FALSE(std::isnan(root->mTime));
}

TEST_F(LegacyLayoutTest, AnEmptyLastPageShowsNothing)
{
    // Trailing spaces after a line end leave an empty last page.
    Wrap(40.0f);
    layout.mMaxLines = 1;
    EXPECT_EQ(Pages("abc  "), (std::vector<int32_t>{0, 5, 5}));
    layout.mCurPage = 1;
    layout.mPercentToDisplay = 0.5f;
    layout.mPlaybackSpeed = 5.0f;
    EXPECT_EQ(layout.GetVisibleGlyphCount(*font, "abc  ", 0), 0);
}

TEST_F(LegacyLayoutTest, BadUTF8IsOneCharacterOfCodeZeroPerByte)
{
    struct Case
    {
        const char* bytes;
        uint32_t code;
        int32_t error;
        int32_t length;
    };
    const Case cases[] = {
        {"a", 'a', 0, 1},
        {"\xC3\xA9", 0xE9, 0, 2},
        {"\xE2\x82\xAC", 0x20AC, 0, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 0, 4},
        {"\xFF", 0, 2, 1},
        {"\x80", 0, 2, 1},
        {"\xC3"
         "a",
         0, 3, 1},
        {"\xE2\x82", 0, 1, 1},
        {"\xC0\x80", 0, 4, 1},
        {"\xE0\x80\x80", 0, 4, 1},
        {"\xED\xA0\x80", 0, 5, 1},
        {"\xF4\x90\x80\x80", 0, 5, 1},
    };
    for (const Case& c : cases)
    {
        const char* p = c.bytes;
        const char* end = c.bytes + std::char_traits<char>::length(c.bytes);
        int32_t error = -1;
        EXPECT_EQ(UTF8DecodeChecked(p, end, &error), c.code) << c.bytes;
        EXPECT_EQ(error, c.error) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.length) << c.bytes;
    }
    EXPECT_EQ(layout.GetCharCount(*font, "a\xFF"
                                         "b"),
              3);
    EXPECT_EQ(layout.GetCharCount(*font, "a\xE2\x82"), 3);
    font->mbUnicode = false;
    EXPECT_EQ(layout.GetCharCount(*font, "a\xE2\x82"), 3);
    EXPECT_EQ(layout.GetCharCount(*font, "\xC3\xA9"), 2);
}

TEST_F(LegacyLayoutTest, TheWordMeasureOverSpaceRunsGivesTheFreshSumsInLinearSteps)
{
    // Kerning makes the sums inexact: the remembered sums must still be the ones a fresh walk adds.
    layout.mKerning = 1.1f;
    const std::string text = "ab     cd\xE4\xB8\x80   \xE3\x80\x82"
                             "e          f \t  \n  g";
    for (size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(layout.MeasureWordWidth(*font, text, pos), LiteralWordWidth(layout, *font, text, pos)) << pos;

    // 10,000 spaces then "x": a fresh measure from every space steps 5 * 10^7 characters.
    const std::string spaces = std::string(10000, ' ') + "x";
    Wrap(1.0e9f);
    layout.mWordMeasureSteps = 0;
    layout.BuildPageTable(*font, spaces);
    layout.MeasureBlockOffset(*font, spaces);
    layout.LayoutLines(*font, spaces, nullptr);
    EXPECT_LT(layout.mWordMeasureSteps, 100000u);
    EXPECT_EQ(layout.mPageStarts, (std::vector<int32_t>{0, 10001}));
}
TEST_F(LegacyLayoutTest, ALongTextMeasuresEveryWordAsAFreshWalkWould)
{
    // Long enough for the walk's own glyph lookups; uneven advances and kerning make a wrong glyph
    // or a reordered sum show. Lone spaces, runs, tabs, newlines, a NUL (after which nothing breaks),
    // bytes of no glyph, bad UTF-8 and characters of several bytes, in words and between them.
    font->mGlyphInfo['b'].mXAdvance = 7.0f;
    font->mGlyphInfo['e'].mXAdvance = 13.0f;
    font->mGlyphInfo[' '].mXAdvance = 6.0f;
    layout.mKerning = 1.1f;
    std::string text;
    const std::string piece = std::string("abe bea  eb\tbe\nab") + '\0' +
                              " b\x01"
                              "e \xE4\xB8\x80"
                              "b\xC3\xA9"
                              "e \xFF\x80"
                              "be\x7F \xE3\x80\x82"
                              "e\r ";
    while (text.size() < 600)
        text += piece;
    for (const bool bytes : {false, true})
    {
        font->mbUnicode = !bytes;
        for (size_t pos = 0; pos <= text.size(); ++pos)
            EXPECT_EQ(layout.MeasureWordWidth(*font, text, pos), LiteralWordWidth(layout, *font, text, pos, bytes))
                << pos << (bytes ? " bytes" : " unicode");
    }
}

TEST_F(LegacyLayoutTest, ALongTextWrapsLikeItsShortPieces)
{
    // 150 words of 4 and 2 characters in a width of 5: every word is a line of its own, whatever
    // the text's length, and with one line a page a page of its own.
    Wrap(50.0f);
    layout.mMaxLines = 0;
    std::string text;
    std::vector<std::string> words;
    std::vector<int32_t> pages;
    for (int i = 0; i < 150; ++i)
    {
        words.push_back(i % 2 == 0 ? "abcd" : "ef");
        if (i > 0)
            text += ' ';
        pages.push_back(static_cast<int32_t>(text.size()));
        text += words.back();
    }
    pages.push_back(static_cast<int32_t>(text.size()));
    ASSERT_GE(text.size(), 512u);
    EXPECT_EQ(Lines(text), words);
    EXPECT_EQ(Lines("abcd ef abcd"), (std::vector<std::string>{"abcd", "ef", "abcd"}));
    layout.mMaxLines = 1;
    EXPECT_EQ(Pages(text), pages);
    EXPECT_EQ(Pages("abcd ef abcd"), (std::vector<int32_t>{0, 5, 8, 12}));
}
} // namespace
