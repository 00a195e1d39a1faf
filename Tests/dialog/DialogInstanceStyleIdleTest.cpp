// A legacy dialog instance that goes stops the style idles started while it was the active dialog
// (those carry its id) and leaves the others playing.

#include <gtest/gtest.h>

#include "chore/StyleIdleTestSupport.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogResource.h"

namespace
{
class DialogInstanceStyleIdleTest : public styleidletest::StyleIdleTest
{
protected:
    void SetUp() override
    {
        StyleIdleTest::SetUp();
        MakeClass();
    }
};

TEST_F(DialogInstanceStyleIdleTest, DeletingAnInstanceStopsOnlyTheStyleIdlesStartedUnderItsID)
{
    ASSERT_TRUE(Request(1, -1, 7));
    ASSERT_TRUE(Request(2, -1, 8));
    ASSERT_TRUE(Request(3, -1));
    {
        DialogInstance instance(Handle<DialogResource>(), nullptr);
        instance.SetInstanceID(7);
        EXPECT_NE(Current(1), nullptr);
    }
    EXPECT_EQ(Current(1), nullptr);
    ASSERT_NE(Current(2), nullptr);
    EXPECT_EQ(Current(2)->mDialogID, 8);
    EXPECT_NE(Current(3), nullptr);
}
} // namespace
