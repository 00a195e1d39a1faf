// The stored form of a dialog: its layout, a round trip of every kind, rereading, and refused input.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DlgTestSupport.h"
#include "dlg/DlgRuleSerialize.h"
#include "scene/logic/Rules.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The default section of a written stream, and where it starts in the stream.
size_t SectionStart(const Bytes& stream)
{
    return 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
}

TEST(DlgFormatTest, AnEmptyDialogIsItsMembersAndTwoZeroCounts)
{
    Dlg dialog;
    dialog.mName = "empty.dlog";
    int32_t result = 0;
    const Bytes whole = DlgTest::Write(dialog, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    const Bytes members = WriteStreamWith([&](MetaStream& stream) {
        return MetaOperation_SerializeDefault(&dialog, GetMetaClassDescription<Dlg>(), nullptr, &stream);
    });
    Bytes expected = DefaultSection(members);
    expected.insert(expected.end(), 8, 0);
    EXPECT_EQ(DefaultSection(whole), expected);
}

TEST(DlgFormatTest, EveryKindSurvivesWriteReadWriteByteForByte)
{
    Dlg original;
    DlgTest::BuildAllKinds(original);
    int32_t result = 0;
    const Bytes first = DlgTest::Write(original, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    Dlg copy;
    ASSERT_EQ(DlgTest::Read(first, copy), eMetaOp_Succeed);
    EXPECT_EQ(copy.GetNumNodes(), original.GetNumNodes());
    EXPECT_EQ(copy.GetNumFolders(), 1);
    for (int32_t i = 0; i < original.GetNumNodes(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.GetNode(i)->mDlgObjID, original.GetNode(i)->mDlgObjID);
        EXPECT_EQ(copy.GetNode(i)->GetType(), original.GetNode(i)->GetType());
        EXPECT_EQ(copy.GetNode(i)->mNext.mDlgObjID, original.GetNode(i)->mNext.mDlgObjID);
        EXPECT_EQ(copy.GetNode(i)->mPrev.mDlgObjID, original.GetNode(i)->mPrev.mDlgObjID);
    }
    auto* choices = static_cast<DlgNodeChoices*>(copy.FindNodeByName(Symbol("choices")));
    ASSERT_NE(choices, nullptr);
    ASSERT_EQ(choices->mChoices.GetNumChildren(), 1);
    auto* choice = static_cast<DlgChoice*>(choices->mChoices.GetChild(0));
    ASSERT_EQ(choice->GetNumConditions(), 3);
    EXPECT_EQ(choice->GetCondition(1)->GetMetaClassDescription(), GetMetaClassDescription<DlgConditionTime>());
    EXPECT_EQ(static_cast<DlgConditionTime*>(choice->GetCondition(1))->mSeconds, 4.5f);
    EXPECT_EQ(choice->mVisCond.mScriptVisCond, String("gShow"));
    auto* exchange = static_cast<DlgNodeExchange*>(copy.FindNodeByName(Symbol("exchange")));
    ASSERT_NE(exchange, nullptr);
    ASSERT_NE(exchange->FindLine(5), nullptr);
    EXPECT_EQ(exchange->FindLine(5)->mLangResProxy.mID, 77u);
    EXPECT_EQ(exchange->mEntries.GetSize(), 2);
    EXPECT_EQ(copy.FindChild(E2EDialog::ID("cohort"))->GetType(), eDlgChild_Cohort);

    const Bytes second = DlgTest::Write(copy, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(second), DefaultSection(first));
}

TEST(DlgFormatTest, ReadingTwiceKeepsOnlyTheSecondContent)
{
    Dlg original;
    E2EDialog::Build(original);
    const Bytes bytes = DlgTest::Write(original);
    Dlg target;
    ASSERT_EQ(DlgTest::Read(bytes, target), eMetaOp_Succeed);
    ASSERT_EQ(DlgTest::Read(bytes, target), eMetaOp_Succeed);
    EXPECT_EQ(target.GetNumNodes(), original.GetNumNodes());
    EXPECT_EQ(target.GetNumFolders(), 1);
    ASSERT_NE(target.FindNodeByName(Symbol("EA")), nullptr);
    // The embedded database joined the loaded list once.
    int32_t listed = 0;
    for (LanguageDB* db = LanguageDB::GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
        listed += db == &target.mLangDB ? 1 : 0;
    EXPECT_EQ(listed, 1);
}

// A dialog of no folders and one exit node; the offset of its node count in the stream.
Bytes OneNodeDialog(size_t* pNodeCountAt)
{
    Dlg empty;
    empty.mName = "one.dlog";
    const Bytes emptyBytes = DlgTest::Write(empty);
    Dlg dialog;
    dialog.mName = "one.dlog";
    E2EDialog::AddNode<DlgNodeExit>(dialog, "only", nullptr, nullptr);
    const Bytes bytes = DlgTest::Write(dialog);
    *pNodeCountAt = SectionStart(bytes) + DefaultSection(emptyBytes).size() - 4;
    return bytes;
}

TEST(DlgFormatTest, BadNodeRecordsAndCountsFailTheRead)
{
    size_t countAt = 0;
    const Bytes good = OneNodeDialog(&countAt);
    {
        Dlg check;
        ASSERT_EQ(DlgTest::Read(good, check), eMetaOp_Succeed);
        ASSERT_EQ(check.GetNumNodes(), 1);
    }
    struct Case
    {
        const char* mpName;
        size_t mAt;
        uint64_t mValue;
        int mWidth;
    };
    const Case cases[] = {
        {"an unregistered class", countAt + 4, Symbol("DlgNodeNoSuchKind").GetCRC(), 8},
        {"a class that is not a node", countAt + 4, Symbol("DlgFolderChild").GetCRC(), 8},
        {"a class that is no dialog type at all", countAt + 4, Symbol("Scene").GetCRC(), 8},
        {"a node count of -1", countAt, 0xFFFFFFFFu, 4},
        {"a node count of 0x7FFFFFFF", countAt, 0x7FFFFFFFu, 4},
        {"a folder count of -1", countAt - 4, 0xFFFFFFFFu, 4},
        {"a folder count of 0x7FFFFFFF", countAt - 4, 0x7FFFFFFFu, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Bytes bad = good;
        for (int i = 0; i < c.mWidth; ++i)
            bad[c.mAt + static_cast<size_t>(i)] = static_cast<uint8_t>(c.mValue >> (8 * i));
        Dlg dialog;
        EXPECT_EQ(DlgTest::Read(bad, dialog), eMetaOp_Fail);
        EXPECT_EQ(dialog.GetNumNodes(), 0);
    }
}

TEST(DlgFormatTest, ADialogReadInPartFindsItsListedNodesOnly)
{
    // Three exits under a folder child; the third record names an unregistered class.
    Dlg dialog;
    DlgFolder* folder = dialog.AddFolder(Symbol("f"), E2EDialog::ID("f"), false);
    DlgFolderChild* head = folder->AddFolderChild(E2EDialog::ID("head"), DlgObjID());
    DlgNode* a = E2EDialog::AddNode<DlgNodeExit>(dialog, "a", nullptr, head);
    DlgNode* b = E2EDialog::AddNode<DlgNodeExit>(dialog, "b", a, nullptr);
    E2EDialog::AddNode<DlgNodeExit>(dialog, "c", b, nullptr);
    dialog.RebuildIDTables();
    Bytes bytes = DlgTest::Write(dialog);
    const uint64_t exitName = Symbol("DlgNodeExit").GetCRC();
    const uint64_t unknown = Symbol("DlgNodeNoSuchKind").GetCRC();
    int32_t seen = 0;
    for (size_t at = SectionStart(bytes); at + 8 <= bytes.size() && seen < 3; ++at)
    {
        if (ReadU64(bytes, at) != exitName || ++seen < 3)
            continue;
        for (int i = 0; i < 8; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(unknown >> (8 * i));
    }
    ASSERT_EQ(seen, 3);
    Dlg read;
    EXPECT_EQ(DlgTest::Read(bytes, read), eMetaOp_Fail);
    ASSERT_EQ(read.GetNumNodes(), 2);
    for (const char* name : {"a", "b"})
    {
        SCOPED_TRACE(name);
        DlgNode* node = read.FindNode(E2EDialog::ID(name));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(read.FindNodeByName(Symbol(name)), node);
    }
    EXPECT_EQ(read.FindNode(E2EDialog::ID("c")), nullptr);
    EXPECT_EQ(read.FindNodeByName(Symbol("c")), nullptr);
    EXPECT_EQ(read.FindChild(E2EDialog::ID("head")), nullptr);
}

TEST(DlgFormatTest, AChainCycleFailsTheLoadWhileBrokenLinksLoad)
{
    Dlg cyclic;
    DlgNode* a = E2EDialog::AddNode<DlgNodeExit>(cyclic, "a", nullptr, nullptr);
    DlgNode* b = E2EDialog::AddNode<DlgNodeExit>(cyclic, "b", a, nullptr);
    b->mNext.mDlgObjID = a->mDlgObjID;
    Dlg read;
    EXPECT_EQ(DlgTest::Read(DlgTest::Write(cyclic), read), eMetaOp_Fail);

    Dlg broken;
    DlgNode* c = E2EDialog::AddNode<DlgNodeExit>(broken, "c", nullptr, nullptr);
    c->mNext.mDlgObjID = E2EDialog::ID("nowhere");
    c->mPrev.mDlgObjID = E2EDialog::ID("nothing");
    Dlg readBroken;
    EXPECT_EQ(DlgTest::Read(DlgTest::Write(broken), readBroken), eMetaOp_Succeed);
    EXPECT_EQ(readBroken.GetNumNodes(), 1);
}

TEST(DlgFormatTest, TheReadsCycleTestFollowsEachNextToTheNodeItsIdNames)
{
    // Nodes in list order as (id, next); a repeated id names the last node listed with it, so a
    // next that is the id of the following node need not lead there.
    struct Case
    {
        const char* mpName;
        std::vector<std::pair<const char*, const char*>> mNodes;
        bool mbCycle;
    };
    const Case cases[] = {
        {"a chain in list order", {{"a", "b"}, {"b", "c"}, {"c", ""}}, false},
        {"a chain back to its first node", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, true},
        {"a chain out of list order", {{"c", ""}, {"a", "b"}, {"b", "c"}}, false},
        {"a node of its own", {{"a", "a"}}, true},
        // b names its second node, whose next comes back to a.
        {"a repeated id past the next node", {{"a", "b"}, {"b", ""}, {"b", "a"}}, true},
        // b names its second node, which ends the chain; the first b's next would be a cycle.
        {"a repeated id that ends the chain", {{"b", "a"}, {"a", "b"}, {"b", ""}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Dlg dialog;
        for (const auto& [id, next] : c.mNodes)
        {
            DlgNode* node = E2EDialog::AddNode<DlgNodeExit>(dialog, id, nullptr, nullptr);
            if (*next != 0)
                node->mNext.mDlgObjID = E2EDialog::ID(next);
        }
        Dlg read;
        EXPECT_EQ(DlgTest::Read(DlgTest::Write(dialog), read), c.mbCycle ? eMetaOp_Fail : eMetaOp_Succeed);
        EXPECT_EQ(read.GetNumNodes(), static_cast<int32_t>(c.mNodes.size()));
        EXPECT_EQ(read.HasChainCycle(), c.mbCycle);
    }
}

TEST(DlgFormatTest, ChildSetsAndConditionSetsRefuseForeignClasses)
{
    // A choice whose condition and a choices node whose child name classes of another family.
    Dlg dialog;
    dialog.mName = "foreign.dlog";
    auto* choices = E2EDialog::AddNode<DlgNodeChoices>(dialog, "c", nullptr, nullptr);
    DlgChoice* choice = E2EDialog::AddChoice(choices, "A");
    const uint64_t inputName = Symbol("DlgConditionInput").GetCRC();
    const uint64_t choiceName = Symbol("DlgChoice").GetCRC();
    const Bytes good = DlgTest::Write(dialog);
    (void)choice;
    struct Case
    {
        const char* mpName;
        uint64_t mFind;
        uint64_t mReplace;
    };
    const Case cases[] = {
        {"a condition that is a node", inputName, Symbol("DlgNodeExit").GetCRC()},
        {"a condition of no class", inputName, Symbol("DlgConditionNone").GetCRC()},
        {"a child that is a condition", choiceName, inputName},
        {"a child that is a node", choiceName, Symbol("DlgNodeExit").GetCRC()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Bytes bad = good;
        bool replaced = false;
        for (size_t at = SectionStart(bad); at + 8 <= bad.size() && !replaced; ++at)
        {
            if (ReadU64(bad, at) != c.mFind)
                continue;
            for (int i = 0; i < 8; ++i)
                bad[at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.mReplace >> (8 * i));
            replaced = true;
        }
        ASSERT_TRUE(replaced);
        Dlg read;
        EXPECT_EQ(DlgTest::Read(bad, read), eMetaOp_Fail);
    }
}

TEST(DlgFormatTest, EmptyPropGroupsAndEmptyCollectionsStayOutOfTheFile)
{
    Dlg dialog;
    dialog.mName = "groups.dlog";
    DlgNodeExchange* exchange = E2EDialog::AddNode<DlgNodeExchange>(dialog, "x", nullptr, nullptr);
    exchange->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps);
    exchange->GetOrCreateNotes();
    exchange->mEntries.Push(DlgNodeExchange::Entry{1, DlgNodeExchange::Entry::eNote});
    const Bytes bytes = DlgTest::Write(dialog);
    // Kept in memory after the write, but not stored.
    EXPECT_TRUE(exchange->mDlgObjectProps.HasGroup(DlgObjectProps::eUserProps));
    EXPECT_EQ(exchange->mpNotes, nullptr);
    EXPECT_EQ(exchange->mEntries.GetSize(), 0);
    Dlg read;
    ASSERT_EQ(DlgTest::Read(bytes, read), eMetaOp_Succeed);
    DlgNode* node = read.FindNodeByName(Symbol("x"));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->mDlgObjectProps.HasGroup(DlgObjectProps::eUserProps));
    EXPECT_FALSE(node->mFlags.Test(eDlgNodeFlags_HasNotes));
}
} // namespace

namespace
{
TEST(DlgLanguageTest, ASideFileDialogPointsAtItsLanguagesDatabaseAndNeverAtAPath)
{
    Dlg dialog;
    dialog.mName = "Intro.dlog";
    dialog.mFlags.Set(Dlg::eFlag_LanguageSideFile);
    dialog.mLangDB.AddToLoadedList();
    for (const char* bad : {"../french", "a/b", "a\\b"})
    {
        SCOPED_TRACE(bad);
        dialog.ReloadLangDB(String(bad));
        EXPECT_TRUE(dialog.mhLangDBSideFile.IsEmpty());
        EXPECT_TRUE(dialog.mLangDB.IsInLoadedList());
    }
    dialog.ReloadLangDB(String("French"));
    EXPECT_EQ(dialog.mhLangDBSideFile.GetObjectName(), Symbol("intro_french.landb"));
    EXPECT_FALSE(dialog.mLangDB.IsInLoadedList());
    // Until the side file loads, the lines are the embedded ones.
    EXPECT_EQ(dialog.GetLangDB(), &dialog.mLangDB);
    Dlg::OnLanguageChanged(String("german"));
    EXPECT_EQ(dialog.mhLangDBSideFile.GetObjectName(), Symbol("intro_german.landb"));

    Dlg embedded;
    embedded.mName = "plain.dlog";
    embedded.ReloadLangDB(String("french"));
    EXPECT_TRUE(embedded.mhLangDBSideFile.IsEmpty());
    EXPECT_EQ(Dlg::FindByLangDB(&embedded.mLangDB), &embedded);
}
TEST(DlgFormatTest, ARuleGoesThroughBothStreamPassesAndBackAndNullsFail)
{
    Rule rule;
    rule.mName = "visible when";
    rule.mRuntimePropName = "rule_state.prop";
    rule.mAgentCategory = "actors";
    int32_t result = 0;
    const Bytes bytes = WriteStreamWith(
        [&](MetaStream& stream) {
            const int32_t first = SerializeRule(&stream, &rule);
            return first == eMetaOp_Succeed ? SerializeRuleComplete(&stream, &rule) : first;
        },
        &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    Rule read;
    ASSERT_EQ(ReadStreamWith(bytes,
                             [&](MetaStream& stream) {
                                 const int32_t first = SerializeRule(&stream, &read);
                                 return first == eMetaOp_Succeed ? SerializeRuleComplete(&stream, &read) : first;
                             }),
              eMetaOp_Succeed);
    EXPECT_EQ(read.mName, rule.mName);
    EXPECT_EQ(read.mRuntimePropName, rule.mRuntimePropName);
    EXPECT_EQ(read.mAgentCategory, rule.mAgentCategory);
    MetaStream unattached;
    EXPECT_EQ(SerializeRule(nullptr, &rule), eMetaOp_Fail);
    EXPECT_EQ(SerializeRule(&unattached, nullptr), eMetaOp_Fail);
    EXPECT_EQ(SerializeRuleComplete(nullptr, &rule), eMetaOp_Fail);
    EXPECT_EQ(SerializeRuleComplete(&unattached, nullptr), eMetaOp_Fail);
}

} // namespace
