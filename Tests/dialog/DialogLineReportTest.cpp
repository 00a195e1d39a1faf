// The line report rows and the acting-command check of legacy dialog lines.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"

using namespace DialogTest;

namespace
{
DialogLine* LineSaying(DialogResource& r, const char* speaker, const char* text, int32_t id)
{
    SmallDialog d(r);
    d.mpFirstLine->mLangResProxy.mLangID = id;
    d.mpFirstLine->mLangResProxy.mCache.mPrefix = String(speaker);
    d.mpFirstLine->mLangResProxy.mCache.mText = String(text);
    return d.mpFirstLine;
}
} // namespace

TEST(DialogLineReportTest, RemarksAreStrippedAndListed)
{
    DialogResource r;
    r.mResourceName = String("inn.dlg");
    DialogLine* line = LineSaying(r, "ANA", "Hello [smiles] there", 42);
    LineReportOptions options;
    options.mbStripAnnotations = true;
    options.mbListAnnotations = true;
    String row;
    line->BuildReportRow(row, 10, 6, options);
    EXPECT_STREQ(row.c_str(), "42\tinn.dlg\tANA\tHello  there\t000010\tfalse\t[smiles]");
    line->BuildReportRow(row, 1234567, 6, LineReportOptions());
    EXPECT_STREQ(row.c_str(), "42\tinn.dlg\tANA\tHello [smiles] there\t1234567\tfalse");
}

TEST(DialogLineReportTest, TabsOfTheTextStayInTheRow)
{
    DialogResource r;
    DialogLine* line = LineSaying(r, "ANA", "one\ttwo", 3);
    String row;
    line->BuildReportRow(row, 20, 6, LineReportOptions());
    EXPECT_STREQ(row.c_str(), "3\t\tANA\tone\ttwo\t000020\tfalse");
}

TEST(DialogLineReportTest, OnlyKnownActorsCanBeAsked)
{
    DialogResource r;
    DialogLine* line = LineSaying(r, "NOBODY_KNOWN", "Hi", 4);
    LineReportOptions options;
    options.mbKnownActorsOnly = true;
    String row("stale");
    line->BuildReportRow(row, 10, 6, options);
    EXPECT_TRUE(row.empty());
}

TEST(DialogLineReportTest, ReportRowsAreNumberedInDialogOrder)
{
    DialogResource r;
    SmallDialog d(r);
    DialogItem* solo = r.CreateSoloItem();
    solo->AddExchange()->AddLine();
    DCArray<String> rows;
    r.BuildLineReport(rows, LineReportOptions());
    ASSERT_EQ(rows.GetSize(), 3);
    EXPECT_NE(std::string(rows[0].c_str()).find("\t000010\t"), std::string::npos);
    EXPECT_NE(std::string(rows[2].c_str()).find("\t000030\t"), std::string::npos);
}

TEST(DialogLineReportTest, LinesWithoutCommandsValidate)
{
    DialogResource r;
    DialogLine* line = LineSaying(r, "ANA", "Just words [and a remark]", 1);
    String report("stale");
    EXPECT_TRUE(line->ValidateActingCommands(report));
    EXPECT_TRUE(report.empty());
}

TEST(DialogLineReportTest, CommandsThatDoNotParseAreListed)
{
    DialogResource r;
    DialogLine* line = LineSaying(r, "BOB", "{slightly angry} Well. {pause 2} {angry}", 2);
    String report;
    EXPECT_FALSE(line->ValidateActingCommands(report));
    const std::string expected = std::string("The following acting commands failed to parse:\n") +
                                 std::string(53, '-') + "\n- slightly angry\n- angry\n";
    EXPECT_EQ(std::string(report.c_str()), expected);
}
