// Visiting every object of the sample dialog (order and nesting depth), its diagnostic dump, and
// finding a live dialog by its id.

#include <gtest/gtest.h>

#include "DlgTestSupport.h"
#include "support/ConsoleCapture.h"

namespace
{
class DlgObjectVisitTest : public ::testing::Test
{
protected:
    void SetUp() override { E2EDialog::Build(mDialog); }

    // "name:depth" of every visited object, from the given start.
    std::vector<std::string> Visit(const char* start, bool* pFinished = nullptr)
    {
        static const char* const kNames[] = {"Main", "Main.chain", "S", "C", "W",  "X",  "A", "EA",
                                             "CH",   "SA",         "J", "B", "EB", "SB", "J2"};
        std::vector<std::string> seen;
        const bool finished = mDialog.VisitRecursive(E2EDialog::ID(start), [&](const DlgObjID& id, int32_t depth) {
            std::string text = "?";
            for (const char* name : kNames)
            {
                if (id == E2EDialog::ID(name))
                    text = name;
            }
            seen.push_back(text + ":" + std::to_string(depth));
        });
        if (pFinished != nullptr)
            *pFinished = finished;
        return seen;
    }

    Dlg mDialog;
};

TEST_F(DlgObjectVisitTest, ARecursiveVisitGoesIntoChildSetsBeforeTheNextNode)
{
    const std::vector<std::string> fromFolder = {"Main:0", "Main.chain:1", "S:1",  "C:1", "A:2",
                                                 "EA:2",   "CH:2",         "SA:2", "J:2", "B:2",
                                                 "EB:2",   "SB:2",         "J2:2", "W:1", "X:1"};
    EXPECT_EQ(Visit("Main"), fromFolder);
    const std::vector<std::string> fromChoice = {"B:0", "EB:0", "SB:0", "J2:0"};
    EXPECT_EQ(Visit("B"), fromChoice);
    EXPECT_TRUE(Visit("nothing").empty());
}

TEST_F(DlgObjectVisitTest, ARecursiveVisitOfACycleEndsAtTheStepLimit)
{
    mDialog.FindNodeByName(Symbol("X"))->mNext.mDlgObjID = E2EDialog::ID("S");
    bool finished = true;
    const std::vector<std::string> seen = Visit("Main", &finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(static_cast<int32_t>(seen.size()), mDialog.GetStepLimit());
}

TEST_F(DlgObjectVisitTest, AChainIsSearchedFromAChildsFirstNodeUpToTheStop)
{
    const DlgChild& choice = *mDialog.FindChild(E2EDialog::ID("A"));
    EXPECT_EQ(mDialog.FindNodeInChain(E2EDialog::ID("SA"), choice, DlgObjID()), mDialog.FindNodeByName(Symbol("SA")));
    EXPECT_EQ(mDialog.FindNodeInChain(E2EDialog::ID("SA"), choice, E2EDialog::ID("CH")), nullptr);
    EXPECT_EQ(mDialog.FindNodeInChain(E2EDialog::ID("SB"), choice, DlgObjID()), nullptr);
}

TEST_F(DlgObjectVisitTest, DumpsNameEachKindOfObject)
{
    ConsoleCapture capture;
    for (const char* name : {"Main", "A", "EA", "nothing"})
        mDialog.DumpObject(E2EDialog::ID(name));
    const std::vector<std::string> lines = capture.TextsOf("Dlg");
    ASSERT_EQ(lines.size(), 3u);
    const std::string ids[] = {E2EDialog::ID("Main").mID.AsString(), E2EDialog::ID("A").mID.AsString(),
                               E2EDialog::ID("EA").mID.AsString()};
    EXPECT_EQ(lines[0], std::string("folder ") + Symbol("Main").AsString() + " " + ids[0]);
    EXPECT_EQ(lines[1], std::string("child DlgChoice ") + Symbol("A").AsString() + " " + ids[1]);
    EXPECT_EQ(lines[2],
              std::string("node ") + Symbol("Exchange").AsString() + " " + Symbol("EA").AsString() + " " + ids[2]);
}

TEST_F(DlgObjectVisitTest, ALiveAvailableDialogIsFoundByItsId)
{
    const Handle<Dlg> found = Dlg::GetHandleByID(E2EDialog::ID("dialog"));
    EXPECT_EQ(found.GetObjectName(), Symbol("e2e.dlog"));
    EXPECT_TRUE(Dlg::GetHandleByID(E2EDialog::ID("Main")).IsEmpty());

    // A dialog whose lines are disabled is not available.
    mDialog.mLangDB.mFlags.Set(LanguageDB::eFlag_Disabled);
    EXPECT_TRUE(Dlg::GetHandleByID(E2EDialog::ID("dialog")).IsEmpty());
}
} // namespace
