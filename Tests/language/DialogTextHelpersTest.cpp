// The dialog text operations beside the annotation spans: removing spans and ranges, the speaker
// prefix, integer annotations and the dialog tools' database switch.

#include <gtest/gtest.h>

#include "language/DialogTextHelpers.h"
#include "language/LanguageTestSupport.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

namespace
{
TEST(DialogTextHelpersTest, RemovingSpansKeepsEverythingElseUnchanged)
{
    struct Case
    {
        const char* mpText;
        const char* mpOpen;
        const char* mpClose;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"a [x] b [y] c", "[", "]", "a  b  c"},
        {"a [x b [y] c", "[", "]", "a  c"},   // the span runs from the first "[" to the "]"
        {"a [open", "[", "]", "a [open"},     // unclosed: kept
        {"x<B>y</b>z", "<b>", "</B>", "xz"},  // delimiters ignore case
        {"a [x] b", nullptr, "]", "a [x] b"}, // missing delimiter: unchanged
        {"a [x] b", "", "]", "a [x] b"},      // empty delimiter counts as missing
        {"a [x] b", "[", "", "a [x] b"},
        {"[whole]", "[", "]", ""},
        {"abbbbbc", "b", "bb", "abbc"}, // the second span starts inside the first: left in
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        EXPECT_EQ(RemoveDelimitedText(String(c.mpText), c.mpOpen, c.mpClose), String(c.mpExpected));
        EXPECT_EQ(StripDelimitedText(String(c.mpText), c.mpOpen, c.mpClose), String(c.mpExpected));
    }
}

TEST(DialogTextHelpersTest, ExtractingCanHandBackTheSpans)
{
    DCArray<String> texts;
    DCArray<Range> ranges;
    ExtractDelimitedText(String("Hi [one] there [two]"), texts, "[", "]", &ranges);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[0], String("one"));
    EXPECT_EQ(texts[1], String("two"));
    ASSERT_EQ(ranges.GetSize(), 2);
    EXPECT_EQ(ranges[0].min, 3);
    EXPECT_EQ(ranges[0].max, 7);
    EXPECT_EQ(ranges[1].min, 15);
    EXPECT_EQ(ranges[1].max, 19);
    EXPECT_EQ(RemoveTextRanges(String("Hi [one] there [two]"), ranges), String("Hi  there "));

    ExtractDelimitedStrings(String("{a}"), texts, nullptr, "}");
    EXPECT_EQ(texts.GetSize(), 0);
}

TEST(DialogTextHelpersTest, StrippingOneKindLeavesTheOther)
{
    String remarks("Go [quietly] {act wave} now.");
    EXPECT_EQ(StripBracketAnnotations(remarks), String("Go {act wave} now."));
    String commands("Go [quietly] {act wave} now.");
    EXPECT_EQ(StripBraceAnnotations(commands), String("Go [quietly] now."));
    String both("[aside]  Stop.  {s 2}  Go. ");
    EXPECT_EQ(StripTextAnnotations(both), String("Stop.  Go."));
}

TEST(DialogTextHelpersTest, TheSpeakerPrefixSplitsAtTheFirstColon)
{
    struct Case
    {
        const char* mpIn;
        bool mResult;
        const char* mpPrefix;
        const char* mpText;
    };
    const Case cases[] = {
        {"Guard : Halt: who goes", true, "Guard", "Halt: who goes"},
        {":Halt", false, "", "Halt"},
        {"Guard:", false, "Guard", ""},
        {"no colon", false, "", ""},
        {":", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpIn);
        String prefix("old");
        String text("old");
        EXPECT_EQ(SplitSpeakerPrefix(String(c.mpIn), prefix, text), c.mResult);
        EXPECT_EQ(prefix, String(c.mpPrefix));
        EXPECT_EQ(text, String(c.mpText));
    }
    EXPECT_EQ(JoinSpeakerPrefix(String("Guard"), String("Halt")), String("Guard:Halt"));
}

TEST(DialogTextHelpersTest, AnnotationValuesAreReadOnceAndReportedWhenBad)
{
    struct Case
    {
        const char* mpText;
        const char* mpKey;
        const char* mpOpen;
        int32_t mExpected;
        bool mReported;
    };
    const Case cases[] = {
        {"Hello {id:12} there", "id", "{", 12, false},
        {"Hello { ID : 7 }", "id", "{", 7, false},
        {"{id:0}", "id", "{", 0, false},
        {"{id:-5}", "id", "{", -5, false},
        {"{id:12abc}", "id", "{", 12, false},
        {"{other:3}", "id", "{", -1, false},
        {"no annotation", "id", "{", -1, false},
        {"{id:12} {id:13}", "id", "{", -1, true},
        {"{id:abc}", "id", "{", -1, true},
        {"{id:}", "id", "{", -1, true},
        {"{id:99999999999}", "id", "{", -1, true},
        {"{id:2147483647}", "id", "{", 2147483647, false},
        {"{id:-2147483649}", "id", "{", -1, true},
        {"{id:12}", "", "{", -1, false},
        {"{id:12}", "id", "", -1, false},
        {"{id:12}", "id", nullptr, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        ConsoleCapture console;
        EXPECT_EQ(FindAnnotationValue(String(c.mpText), String(c.mpKey), c.mpOpen, "}"), c.mExpected);
        const std::vector<std::string> reports = console.TextsOf("Dialog System");
        ASSERT_EQ(reports.size(), c.mReported ? 1u : 0u);
        if (c.mReported)
        {
            EXPECT_NE(reports[0].find(c.mpText), std::string::npos);
        }
    }
}

Handle<PropertySet> DialogTextTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("dialog_text_test_prefs.prop");
    return sPrefs;
}

TEST(DialogTextHelpersTest, TheLocalDatabaseSwitchIsABoolOfThePreferencesOrTheirParents)
{
    EXPECT_FALSE(UseOnlyLocalDialogDatabase()); // no preferences
    SetGlobalPrefsGetter(&DialogTextTestPrefs);
    PropertySet& prefs = *DialogTextTestPrefs().GetObject();
    EXPECT_FALSE(UseOnlyLocalDialogDatabase()); // key absent
    Handle<PropertySet> parent = MakeCachedPropertySet("dialog_text_test_parent.prop");
    ASSERT_TRUE(prefs.AddParent(parent, false, true, false, false));
    parent->SetKeyValue(Symbol("SQL Use Only Local Database"), true);
    EXPECT_TRUE(UseOnlyLocalDialogDatabase()); // through the parent
    prefs.SetKeyValue(Symbol("SQL Use Only Local Database"), int32_t{1});
    EXPECT_FALSE(UseOnlyLocalDialogDatabase()); // not a bool
    prefs.ClearKeys(false);
    prefs.ClearParents(0);
    SetGlobalPrefsGetter(nullptr);
    EXPECT_FALSE(IsDialogToolMode());
}

TEST(DialogTextHelpersTest, TheToolDatabaseFileHoldsTheLocalSwitch)
{
    TempFolder temp("dialog_tool_sql");
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));
    ASSERT_TRUE(WriteToolSqlProps(folder));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(folder, String("tool_sql.prop"), written));
    EXPECT_EQ(written.GetNumKeys(false), 1);
    const bool* value = written.GetKeyValue<bool>(Symbol("SQL Use Only Local Database"));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(*value);
    EXPECT_FALSE(WriteToolSqlProps(Ptr<ResourceConcreteLocation>()));
}
} // namespace
