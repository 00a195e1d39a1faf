// The sample game's legacy dialog ("e2e_legacy.dlg", support/E2ELegacyDialog.h): written by the
// engine's writer, it reads back to the same resource and writes back to the same bytes.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/DialogResource.h"
#include "support/E2ELegacyDialog.h"

using namespace DialogTest;

TEST(DialogE2ELegacyTest, TheSampleReadsBackByteExactly)
{
    DialogResource sample;
    E2ELegacyDialog::Build(sample);
    int32_t written = 0;
    const Bytes bytes = WriteObject(sample, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    DialogResource loaded;
    ASSERT_EQ(ReadObject(bytes, loaded), eMetaOp_Succeed);
    EXPECT_EQ(WriteObject(loaded), bytes);

    DialogDialog* intro = loaded.FindDialog(String("intro"));
    ASSERT_NE(intro, nullptr);
    DialogBranch* start = intro->GetStartBranch();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->mParentUID, 100u);
    ASSERT_EQ(start->mEnterItems.mSize, 1);
    ASSERT_EQ(start->mItems.mSize, 2);
    EXPECT_STREQ(start->GetEnterItem(0)->mName.c_str(), "E1");
    EXPECT_STREQ(start->GetItem(0)->mName.c_str(), "C1");
    DialogItem* c2 = start->GetItem(1);
    EXPECT_STREQ(c2->mName.c_str(), "C2");
    EXPECT_EQ(c2->mExitTrigger, 2);
    ASSERT_EQ(c2->GetExchange(0)->GetNumLines(), 1);
    EXPECT_EQ(c2->GetExchange(0)->GetLine(0)->mLangResProxy.mLangID, E2ELegacyDialog::kC2Line);
    EXPECT_EQ(c2->GetExchange(0)->GetLine(0)->mParentUID, c2->GetExchange(0)->mUID);
    DialogItem* greeting = loaded.FindSoloItem(String("Greeting"), false);
    ASSERT_NE(greeting, nullptr);
    EXPECT_FALSE(greeting->mbSpoken);
    EXPECT_EQ(greeting->GetExchange(0)->GetLine(0)->mLangResProxy.mLangID, E2ELegacyDialog::kGreetingLine);
    for (const char* text : E2ELegacyDialog::kLineTexts)
        EXPECT_EQ(std::strlen(text), 20u);
}
