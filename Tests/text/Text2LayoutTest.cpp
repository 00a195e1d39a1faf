// The markup layout: wrapping at break opportunities, trimming, splitting words longer than a line,
// hard and empty lines, right-to-left text, line heights and the leading preference, pages, the
// running character counts and the reveal ranges and page fractions they give, the settings that
// invalidate the layout, and layouts that must end whatever their metrics.

#include "TextTestSupport.h"
#include "language/Localization.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/config/RenderPrefs.h"
#include "text/Text2Layout.h"
#include "text/TextLineBreaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Lines(Text2Layout& layout)
{
    DCArray<String> lines;
    layout.GetLines(lines);
    std::vector<std::string> out;
    for (int32_t i = 0; i < lines.GetSize(); ++i)
        out.emplace_back(lines[i].c_str());
    return out;
}

std::vector<float> LineWidths(Text2Layout& layout)
{
    std::vector<float> out;
    for (int32_t p = 0; p < layout.GetNumPages(); ++p)
        for (const Text2Line& line : layout.GetPage(p)->mLines)
            out.push_back(line.mWidth);
    return out;
}

std::vector<int> PageStarts(Text2Layout& layout)
{
    layout.Rebuild();
    std::vector<int> out;
    for (int32_t i = 0; i < layout.mPageStarts.GetSize(); ++i)
        out.push_back(layout.mPageStarts[i]);
    return out;
}

Text2Layout F10Layout(const char* text, float width, int32_t alignment)
{
    Text2Layout layout;
    layout.SetFont(F10());
    layout.SetWidth(width);
    layout.SetAlignment(alignment);
    layout.SetText(String(text));
    return layout;
}

// Global preferences of the test's own, bound to the engine's preference objects while a case runs.
Handle<PropertySet> LayoutTestPrefs()
{
    static const Handle<PropertySet> sPrefs = [] {
        const ResourceAddress address(Symbol("text2_layout_test_prefs.prop"), ResourceAddress::eScheme_Locator);
        MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
        ObjCacheMgr::Get()->AddObject(address, type->New(), type);
        return Handle<PropertySet>(address);
    }();
    return sPrefs;
}

class Text2LayoutPrefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(LayoutTestPrefs().GetObject(), nullptr);
        SetGlobalPrefsGetter(&LayoutTestPrefs);
        GlobalPrefsObjectBase::ReadAll();
    }
    void TearDown() override
    {
        SetPref("Text Leading Fix", false);
        LayoutTestPrefs().GetObject()->ClearKeys(false);
        GlobalPrefsObjectBase::ReleaseAll(true);
        SetGlobalPrefsGetter(nullptr);
    }

    static void SetPref(const char* key, bool value)
    {
        LayoutTestPrefs().GetObject()->SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

    // Switches the game language to a right-to-left one (or back to none).
    static void SetRightToLeftLanguage(bool on)
    {
        Localization::Language language;
        language.mName = "text2_rtl";
        language.mDisplayText = "text2_rtl";
        language.mIndex = 61;
        language.mFlags = Flags(Localization::Language::eFlag_RightToLeft);
        Localization::RegisterLanguage(language);
        LayoutTestPrefs().GetObject()->SetKeyValue(Symbol("Game Language"), String(on ? "text2_rtl" : ""));
    }
};

TEST(Text2Layout, HelloWorldWrapsKeepingTheSpaceUnlessCentred)
{
    struct Case
    {
        int32_t mAlignment;
        std::vector<std::string> mLines;
        std::vector<float> mWidths;
        int32_t mChars;
    };
    for (const Case& c : {Case{Text2Layout::eAlign_Left, {"Hello ", "world"}, {60.0f, 50.0f}, 11},
                          Case{Text2Layout::eAlign_Centre, {"Hello", "world"}, {50.0f, 50.0f}, 10},
                          Case{Text2Layout::eAlign_Right, {"Hello", "world"}, {50.0f, 50.0f}, 10},
                          Case{Text2Layout::eAlign_None, {"Hello ", "world"}, {60.0f, 50.0f}, 11}})
    {
        SCOPED_TRACE(c.mAlignment);
        Text2Layout layout = F10Layout("Hello world", 100.0f, c.mAlignment);
        EXPECT_EQ(Lines(layout), c.mLines);
        EXPECT_EQ(LineWidths(layout), c.mWidths);
        ASSERT_EQ(layout.GetNumPages(), 1);
        const Text2Page* page = layout.GetPage(0);
        EXPECT_FLOAT_EQ(page->mHeight, 40.0f);
        // A trimmed trailing space no longer counts as a character.
        EXPECT_EQ(page->mCharCount, c.mChars);
        EXPECT_EQ(layout.mTotalChars, c.mChars);
        for (const Text2Line& line : page->mLines)
        {
            EXPECT_FLOAT_EQ(line.mHeight, 20.0f);
            EXPECT_FLOAT_EQ(line.mLineDescent, 4.0f);
            EXPECT_FLOAT_EQ(line.mDepth, 0.0f);
        }
    }
}

TEST(Text2Layout, WrappingFollowsTheWidthStrictlyAndTheSpacesByAlignment)
{
    struct Case
    {
        const char* mpText;
        float mWidth;
        int32_t mAlignment;
        std::vector<std::string> mLines;
    };
    const Case cases[] = {
        // A word longer than a line is split where the next letter would reach the width.
        {"abcdef", 30.0f, Text2Layout::eAlign_Left, {"ab", "cd", "ef"}},
        // The word plus the line so far exactly the width: it goes to the next line.
        {"Hello world", 110.0f, Text2Layout::eAlign_Left, {"Hello ", "world"}},
        {"Hello world", 111.0f, Text2Layout::eAlign_Left, {"Hello world"}},
        // A space that no longer fits opens the next line: dropped there when trimming, an indent
        // without alignment.
        {"aaaa bb", 50.0f, Text2Layout::eAlign_Left, {"aaaa", "bb"}},
        {"aaaa bb", 50.0f, Text2Layout::eAlign_None, {"aaaa", " bb"}},
        // Leading spaces of the text: dropped by aligned text only.
        {"  ab", 100.0f, Text2Layout::eAlign_Left, {"ab"}},
        {"  ab", 100.0f, Text2Layout::eAlign_None, {"  ab"}},
        // No width: no wrapping.
        {"Hello world", 0.0f, Text2Layout::eAlign_Left, {"Hello world"}},
        {"Hello world", -5.0f, Text2Layout::eAlign_Left, {"Hello world"}},
        // A hyphen between Latin letters allows no break: the whole word is split by width.
        {"ab-cd", 40.0f, Text2Layout::eAlign_Left, {"ab-", "cd"}},
        // Punctuation stays with its word.
        {"ab cd!", 50.0f, Text2Layout::eAlign_Left, {"ab ", "cd!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mpText) + " @" + std::to_string(c.mWidth) + " a" + std::to_string(c.mAlignment));
        Text2Layout layout = F10Layout(c.mpText, c.mWidth, c.mAlignment);
        EXPECT_EQ(Lines(layout), c.mLines);
    }
}

TEST(Text2Layout, AFragmentWiderThanTheWidthIsDroppedAndAnEmptyTextRevealsNothing)
{
    Text2Layout layout = F10Layout("ab", 5.0f, Text2Layout::eAlign_Left);
    // Both letters are wider than a line: neither is shown, the break between them stays.
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"\n"}));
    ASSERT_EQ(layout.GetNumPages(), 1);
    EXPECT_EQ(layout.mTotalChars, 0);
    EXPECT_EQ(PageStarts(layout), (std::vector<int>{0, 0}));
    // A page without counted characters: nothing visible, page 0, start 0; never a number made
    // of 0 / 0.
    for (const float fraction : {0.0f, 0.5f, 0.99f})
    {
        int32_t first = -1;
        int32_t last = -1;
        layout.GetRevealRange(0, fraction, 1.0f, first, last);
        EXPECT_EQ(first, 0) << fraction;
        EXPECT_EQ(last, 0) << fraction;
        EXPECT_EQ(layout.GetPageAtFraction(fraction), 0) << fraction;
    }
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(1), 1.0f);

    // Three such pages: the first is the one shown at every fraction.
    layout.SetText(String("ab\ncd"));
    layout.SetMaxLines(1);
    ASSERT_EQ(layout.GetNumPages(), 3);
    EXPECT_EQ(PageStarts(layout), (std::vector<int>{0, 0, 0, 0}));
    for (const float fraction : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(layout.GetPageAtFraction(fraction), 0) << fraction;

    // An empty page before a counted one: nothing of it is revealed at any fraction.
    Text2Layout mixed = F10Layout("\nab", 100.0f, Text2Layout::eAlign_Left);
    mixed.SetMaxLines(1);
    ASSERT_EQ(PageStarts(mixed), (std::vector<int>{0, 0, 2}));
    for (const float fraction : {0.0f, 0.5f, 0.99f})
    {
        int32_t first = -1;
        int32_t last = -1;
        mixed.GetRevealRange(0, fraction, 1.0f, first, last);
        EXPECT_EQ(first, 0) << fraction;
        EXPECT_EQ(last, 0) << fraction;
    }
    EXPECT_EQ(mixed.GetPageAtFraction(0.0f), 1);
    EXPECT_EQ(mixed.GetPageAtFraction(1.0f), 1);
}

TEST(Text2Layout, HardLinesEmptyLinesAndAFinalLineFeed)
{
    struct Case
    {
        const char* mpText;
        std::vector<std::string> mLines;
        std::vector<float> mHeights;
    };
    const Case cases[] = {
        {"a\n\nb", {"a", "\n", "b"}, {20.0f, 20.0f, 20.0f}},
        {"a\n", {"a"}, {20.0f}},
        {"\n", {"\n"}, {20.0f}},
        {"ab\ncd", {"ab", "cd"}, {20.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        Text2Layout layout = F10Layout(c.mpText, 100.0f, Text2Layout::eAlign_Left);
        EXPECT_EQ(Lines(layout), c.mLines);
        std::vector<float> heights;
        for (const Text2Line& line : layout.GetPage(0)->mLines)
            heights.push_back(line.mHeight);
        EXPECT_EQ(heights, c.mHeights);
    }
}

TEST(Text2Layout, MarkupStylesSplitBoxesAndAMalformedTagEndsTheText)
{
    Text2Layout layout = F10Layout("^color:red^Hi^color:^!", 100.0f, Text2Layout::eAlign_Left);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"Hi!"}));
    ASSERT_EQ(layout.GetNumLines(), 1);
    EXPECT_EQ(layout.GetPage(0)->mLines[0].mBoxes.size(), 2u);
    EXPECT_EQ(layout.mTotalChars, 3);

    layout.SetText(String("x^color red^y"));
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"x"}));
}

TEST(Text2Layout, ExtentsAlwaysIncludeTheZeroLevel)
{
    // An image raised by its offset: its bottom lies above the line's zero level, which still
    // counts, so the line is the image's top high and reaches nothing below.
    Text2Layout layout = F10Layout("<icon:5>", 100.0f, Text2Layout::eAlign_Left);
    ASSERT_FALSE(Icon().IsNull());
    ASSERT_EQ(layout.GetNumLines(), 1);
    const Text2Line& raised = layout.GetPage(0)->mLines[0];
    EXPECT_FLOAT_EQ(raised.mHeight, 13.0f); // 8 high + 5
    EXPECT_FLOAT_EQ(raised.mDepth, 0.0f);
    EXPECT_FLOAT_EQ(raised.mLineDescent, 0.0f);
    EXPECT_EQ(raised.mCharCount, 1);

    // Lowered below the zero level: the depth is how far it reaches.
    layout.SetText(String("<icon:-3>"));
    const Text2Line& lowered = layout.GetPage(0)->mLines[0];
    EXPECT_FLOAT_EQ(lowered.mHeight, 8.0f);
    EXPECT_FLOAT_EQ(lowered.mDepth, 3.0f);
}

TEST_F(Text2LayoutPrefs, LeadingIsAppliedTwiceUnlessTheLeadingFixIsOn)
{
    struct Case
    {
        bool mFix;
        float mLineHeight;
        float mPageHeight;
    };
    // Two lines at leading 2: without the fix each line is 40 high and the page doubles them
    // again; with it the page ends at the second line's bottom, 2 x 20 + 20.
    for (const Case& c : {Case{false, 40.0f, 160.0f}, Case{true, 20.0f, 60.0f}})
    {
        SCOPED_TRACE(c.mFix);
        SetPref("Text Leading Fix", c.mFix);
        ASSERT_EQ(RenderPrefs::GetTextLeadingFix(), c.mFix);
        Text2Layout layout = F10Layout("a\nb", 100.0f, Text2Layout::eAlign_Left);
        layout.SetLeading(2.0f);
        ASSERT_EQ(layout.GetNumLines(), 2);
        EXPECT_FLOAT_EQ(layout.GetPage(0)->mLines[0].mHeight, c.mLineHeight);
        EXPECT_FLOAT_EQ(layout.GetPage(0)->mLines[1].mHeight, c.mLineHeight);
        EXPECT_FLOAT_EQ(layout.GetPage(0)->mHeight, c.mPageHeight);
    }
}

TEST(Text2Layout, MaxLinesMakesPagesAndTheirRunningCounts)
{
    Text2Layout layout = F10Layout("a\nbb\nc\ndd\ne", 100.0f, Text2Layout::eAlign_Left);
    layout.SetMaxLines(2);
    ASSERT_EQ(layout.GetNumPages(), 3);
    EXPECT_EQ(layout.GetPage(0)->mLines.size(), 2u);
    EXPECT_EQ(layout.GetPage(1)->mLines.size(), 2u);
    EXPECT_EQ(layout.GetPage(2)->mLines.size(), 1u);
    EXPECT_EQ(layout.GetPage(3), nullptr);
    EXPECT_EQ(layout.GetPage(-1), nullptr);
    EXPECT_EQ(layout.GetNumLines(), 5);
    EXPECT_EQ(PageStarts(layout), (std::vector<int>{0, 3, 6, 7}));
    EXPECT_EQ(layout.mTotalChars, 7);

    struct Fraction
    {
        float mFraction;
        int32_t mPage;
    };
    for (const Fraction& f : {Fraction{0.0f, 0}, Fraction{0.42f, 0}, Fraction{3.0f / 7.0f, 1}, Fraction{0.9f, 2},
                              Fraction{1.0f, 2}, Fraction{5.0f, 2}, Fraction{-1.0f, 0}})
        EXPECT_EQ(layout.GetPageAtFraction(f.mFraction), f.mPage) << f.mFraction;
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(1), 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(2), 6.0f / 7.0f);
    EXPECT_FLOAT_EQ(layout.GetPageStartFraction(3), 1.0f);

    // No limit: one page.
    layout.SetMaxLines(0);
    EXPECT_EQ(layout.GetNumPages(), 1);
    EXPECT_EQ(PageStarts(layout), (std::vector<int>{0, 7}));
}

TEST(Text2Layout, RevealRangesFollowTheFractionWithinTheirPage)
{
    // Two pages of two characters: starts 0, 2, 4.
    Text2Layout layout = F10Layout("ab\ncd", 100.0f, Text2Layout::eAlign_Left);
    layout.SetMaxLines(1);
    ASSERT_EQ(PageStarts(layout), (std::vector<int>{0, 2, 4}));
    struct Case
    {
        int32_t mPage;
        float mFraction;
        float mSpeed;
        int32_t mFirst;
        int32_t mLast;
    };
    const Case cases[] = {
        {0, 0.0f, 1.0f, 0, 0},
        {0, 0.25f, 1.0f, 0, 1},
        {0, 0.49f, 1.0f, 0, 1},
        {0, 0.75f, 1.0f, 0, 2},
        {1, 0.25f, 1.0f, 2, 2},
        {1, 0.75f, 1.0f, 2, 3},
        {1, 0.75f, 2.0f, 2, 4},
        {1, 0.9f, 2.0f, 2, 4},
        {1, 1.0f, 0.0f, 2, 4},
        {1, 0.5f, 1.0f, 2, 2},
        {2, 0.5f, 1.0f, 0, 0},
        {-1, 0.5f, 1.0f, 0, 0},
        // No number is not below 1: the whole page.
        {0, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0, 2},
    };
    for (const Case& c : cases)
    {
        int32_t first = -1;
        int32_t last = -1;
        layout.GetRevealRange(c.mPage, c.mFraction, c.mSpeed, first, last);
        EXPECT_EQ(first, c.mFirst) << c.mPage << " " << c.mFraction << " " << c.mSpeed;
        EXPECT_EQ(last, c.mLast) << c.mPage << " " << c.mFraction << " " << c.mSpeed;
    }
}

TEST_F(Text2LayoutPrefs, RightToLeftTextFillsFromItsEndAndIsRevealedWhole)
{
    SetRightToLeftLanguage(true);
    ASSERT_TRUE(IsGameLanguageRightToLeft());
    Text2Layout layout = F10Layout("ab cd", 30.0f, Text2Layout::eAlign_Left);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"cd", "ab"}));
    EXPECT_TRUE(layout.mbRightToLeft);
    int32_t first = -1;
    int32_t last = -1;
    layout.GetRevealRange(0, 0.1f, 1.0f, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);

    // Hard lines keep their order; a line's boxes are back in reading order.
    layout.SetWidth(100.0f);
    layout.SetText(String("ab\n^color:red^cd^^ef"));
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"ab", "cdef"}));
    const Text2Line& second = layout.GetPage(0)->mLines[1];
    ASSERT_EQ(second.mBoxes.size(), 2u);
    EXPECT_EQ(std::string(second.mBoxes[0]->GetText().c_str()), "cd");
    EXPECT_EQ(second.mBoxes[0]->GetStyle().mColor, Color(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(Text2LayoutPrefs, TheDirectionFollowsTheLanguageAtEveryRebuild)
{
    Text2Layout layout = F10Layout("ab cd", 30.0f, Text2Layout::eAlign_Left);
    layout.SetRightToLeft(true); // the key's word does not outlast the next rebuild
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_FALSE(layout.mbRightToLeft);
    {
        SetRightToLeftLanguage(true);
        // The switch is seen by the next text query, which also invalidates the layout.
        EXPECT_EQ(std::string(layout.GetDisplayText().c_str()), "ab cd");
        EXPECT_TRUE(layout.mbRightToLeft);
        EXPECT_FALSE(layout.mbValid);
        EXPECT_EQ(Lines(layout), (std::vector<std::string>{"cd", "ab"}));
    }
    SetRightToLeftLanguage(false);
    layout.GetDisplayText();
    EXPECT_FALSE(layout.mbRightToLeft);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"ab", "cd"}));
}

TEST(Text2Layout, SettersInvalidateOnlyOnChangeAndSwappedTextIsRestored)
{
    Text2Layout layout = F10Layout("Hello world", 100.0f, Text2Layout::eAlign_Left);
    layout.Rebuild();
    ASSERT_TRUE(layout.mbValid);
    layout.SetWidth(100.0f);
    layout.SetText(String("Hello world"));
    layout.SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(layout.mbValid);
    EXPECT_FALSE(layout.SetFont(F10()));
    EXPECT_FALSE(layout.SetDialog(Handle<Dlg>()));
    EXPECT_FALSE(layout.SetDialogNodeName(String()));
    EXPECT_TRUE(layout.mbValid);
    EXPECT_FALSE(layout.mbDialogTextStale);

    layout.SetGlyphScale(2.0f);
    EXPECT_FALSE(layout.mbValid);
    layout.SetWidth(200.0f);
    EXPECT_EQ(LineWidths(layout), (std::vector<float>{120.0f, 100.0f})); // one word per line
    EXPECT_TRUE(layout.SetDialogNodeName(String("line")));
    EXPECT_TRUE(layout.mbDialogTextStale);
    EXPECT_FALSE(layout.mbValid);
    EXPECT_TRUE(layout.SetFont(F10Field()));
    EXPECT_TRUE(layout.SetFont(F10()));

    EXPECT_EQ(layout.GetNumLines(String("a\nb\nc")), 3);
    DCArray<String> lines;
    layout.GetLines(String("xy"), lines);
    ASSERT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(std::string(lines[0].c_str()), "xy");
    EXPECT_EQ(std::string(layout.mText.c_str()), "Hello world");
    EXPECT_EQ(layout.GetNumLines(), 2);
}

TEST(Text2Layout, WithoutAFontOrSpansThereAreNoPages)
{
    Text2Layout noFont;
    noFont.SetText(String("Hello"));
    Text2Layout noSpans = F10Layout("", 100.0f, Text2Layout::eAlign_Left);
    Text2Layout missingFont = F10Layout("Hello", 100.0f, Text2Layout::eAlign_Left);
    missingFont.SetFont(Handle<Font>::HandleFromName(Symbol("text2_no_such.font")));
    for (Text2Layout* layout : {&noFont, &noSpans, &missingFont})
    {
        EXPECT_EQ(layout->GetNumPages(), 0);
        EXPECT_EQ(layout->GetNumLines(), 0);
        EXPECT_EQ(layout->GetPage(0), nullptr);
        EXPECT_TRUE(layout->mbValid);
        EXPECT_EQ(layout->mPageStarts.GetSize(), 0);
        int32_t first = -1;
        int32_t last = -1;
        layout->GetRevealRange(0, 0.5f, 1.0f, first, last);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(layout->GetPageAtFraction(0.5f), -2);
        EXPECT_FLOAT_EQ(layout->GetPageStartFraction(0), 1.0f);
    }
}

TEST(Text2Layout, ZeroAndNaNMetricsStillEndTheLayout)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float mScale;
        float mWidth;
        float mKerning;
    };
    for (const Case& c :
         {Case{0.0f, 30.0f, 1.0f}, Case{nan, 30.0f, 1.0f}, Case{1.0f, nan, 1.0f}, Case{1.0f, 30.0f, nan},
          Case{inf, 30.0f, 1.0f}, Case{1.0f, inf, 1.0f}, Case{1.0f, 30.0f, -1.0f}, Case{1e30f, 1e-30f, 1e30f}})
    {
        SCOPED_TRACE(std::to_string(c.mScale) + " " + std::to_string(c.mWidth) + " " + std::to_string(c.mKerning));
        Text2Layout layout =
            F10Layout("abc def\tg\n^glyphScale:nan^hi ^kerning:0^jk <icon>", c.mWidth, Text2Layout::eAlign_Centre);
        layout.SetGlyphScale(c.mScale);
        layout.SetKerning(c.mKerning);
        const int32_t lines = layout.GetNumLines();
        EXPECT_GE(lines, 1);
        int32_t counted = 0;
        for (int32_t p = 0; p < layout.GetNumPages(); ++p)
            counted += layout.GetPage(p)->mCharCount;
        EXPECT_EQ(counted, layout.mTotalChars);
        int32_t first = -1;
        int32_t last = -1;
        layout.GetRevealRange(0, 0.5f, 1.0f, first, last);
        EXPECT_GE(last, first);
        EXPECT_LE(last, layout.mTotalChars);
    }
}

TEST(Text2Layout, KanaBreakAnywhereButAroundTheirMarks)
{
    // F10 with a few kana, ideographs and marks.
    static const Handle<Font> sKana = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        for (uint32_t code : {0x3042u, 0x3044u, 0x3046u, 0x3002u, 0x300Cu, 0x300Du, 0x4E00u, 0xFF08u})
            font->mGlyphInfo[code] = F10Glyph(code);
        return CacheFont(std::move(font), "F10Kana.font");
    }();
    struct Case
    {
        const char* mpText;
        float mWidth;
        std::vector<std::string> mLines;
    };
    const Case cases[] = {
        // Any two kana may part.
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 25.0f, {"\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x86"}},
        // Never before the full stop: it takes its kana along.
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x80\x82", 25.0f, {"\xE3\x81\x82", "\xE3\x81\x84\xE3\x80\x82"}},
        // Never after the opening bracket.
        {"\xE3\x81\x82\xE3\x80\x8C\xE3\x81\x84", 25.0f, {"\xE3\x81\x82", "\xE3\x80\x8C\xE3\x81\x84"}},
        // Ideographs and Latin part: Latin is a word script, the ideograph is not.
        {"\xE4\xB8\x80"
         "ab",
         25.0f,
         {"\xE4\xB8\x80", "ab"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        Text2Layout layout;
        layout.SetFont(sKana);
        layout.SetWidth(c.mWidth);
        layout.SetAlignment(Text2Layout::eAlign_Left);
        layout.SetText(String(c.mpText));
        EXPECT_EQ(Lines(layout), c.mLines);
    }
}

TEST(TextLineBreaks, BreakOpportunitiesByCharacterClass)
{
    struct Case
    {
        uint32_t mPrevious;
        uint32_t mNext;
        bool mBreak;
    };
    const Case cases[] = {
        {'a', ' ', true},        {' ', 'a', true},        {'a', '\t', true},       {'a', 10, true},
        {'a', 13, true},         {'a', 'b', false},       {'a', '-', false},       {'-', 'b', false},
        {0x3042, 0x3044, true},  {0x3042, 0x3002, false}, {0x300C, 0x3042, false}, {0xFF08, 'a', false},
        {0x4E00, 'a', true},     {'a', 0x4E00, true},     {0x4E00, 0x3001, false}, {0x4E00, 0x31F5, false},
        {0x3008, 0x4E00, false}, {0x0627, 0x0628, false}, {0x2019, 's', false},    {0x10E60, 0x10E61, false},
        {0x4E00, '!', false},    {'(', 0x4E00, false},    {0x4E00, 0x4E01, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanBreakBetween(c.mPrevious, c.mNext), c.mBreak) << std::hex << c.mPrevious << " " << c.mNext;
    for (uint32_t code : {0x0021u, 0x00BBu, 0x2049u, 0x3063u, 0x30FEu, 0x31F0u, 0x31FFu, 0xFF60u})
        EXPECT_TRUE(MayNotBeginLine(code)) << std::hex << code;
    for (uint32_t code : {0x0022u, 0x3042u, 0x31EFu, 0x3200u})
        EXPECT_FALSE(MayNotBeginLine(code)) << std::hex << code;
    for (uint32_t code : {0x0028u, 0x00ABu, 0x201Cu, 0x3035u, 0xFF5Fu})
        EXPECT_TRUE(MayNotEndLine(code)) << std::hex << code;
    for (uint32_t code : {0x0029u, 0x3009u})
        EXPECT_FALSE(MayNotEndLine(code)) << std::hex << code;
    for (uint32_t code : {0x0000u, 0x024Fu, 0x0370u, 0x052Fu, 0x1EEFFu, 0xFEFFu})
        EXPECT_TRUE(IsWordScriptCharacter(code)) << std::hex << code;
    for (uint32_t code : {0x0250u, 0x0530u, 0x2018u, 0x3042u, 0x1EF00u})
        EXPECT_FALSE(IsWordScriptCharacter(code)) << std::hex << code;
}

} // namespace
