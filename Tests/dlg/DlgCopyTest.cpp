// Copies through the descriptions: children, conditions and collections are cloned, a copied
// node's child-set map names its own sets, and a copy is weakly referable on its own.

#include <gtest/gtest.h>

#include "DlgTestSupport.h"
#include "dlg/DlgKeys.h"

namespace
{
TEST(DlgCopyTest, EveryKindCopiesThroughItsDescriptionWithoutSharing)
{
    Dlg dialog;
    DlgTest::BuildAllKinds(dialog);
    for (int32_t i = 0; i < dialog.GetNumNodes(); ++i)
    {
        DlgNode* source = dialog.GetNode(i);
        SCOPED_TRACE(source->GetMetaClassDescription()->GetName().c_str());
        DlgNode* copy = CloneDlgNode(source);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->GetMetaClassDescription(), source->GetMetaClassDescription());
        EXPECT_EQ(copy->mDlgObjID, source->mDlgObjID);
        EXPECT_EQ(copy->mNext.mDlgObjID, source->mNext.mDlgObjID);
        EXPECT_EQ(copy->mName, source->mName);
        EXPECT_EQ(copy->mChildSetMap.size(), source->mChildSetMap.size());
        for (const auto& [name, set] : copy->mChildSetMap)
        {
            DlgChildSet* sourceSet = source->mChildSetMap[name];
            EXPECT_NE(set, sourceSet);
            // The map names a set inside the copy itself.
            const char* base = static_cast<const char*>(copy->GetObjectPointer());
            const char* at = reinterpret_cast<const char*>(set);
            EXPECT_TRUE(at >= base && at < base + copy->GetMetaClassDescription()->mClassSize);
            ASSERT_EQ(set->GetNumChildren(), sourceSet->GetNumChildren());
            for (int32_t c = 0; c < set->GetNumChildren(); ++c)
            {
                EXPECT_NE(set->GetChild(c), sourceSet->GetChild(c));
                EXPECT_EQ(set->GetChild(c)->mDlgObjID, sourceSet->GetChild(c)->mDlgObjID);
                EXPECT_EQ(set->GetChild(c)->GetMetaClassDescription(),
                          sourceSet->GetChild(c)->GetMetaClassDescription());
            }
        }
        delete copy;
    }
    // The sources are whole after their copies are gone.
    EXPECT_EQ(DlgTest::Read(DlgTest::Write(dialog), dialog), eMetaOp_Succeed);
}

TEST(DlgCopyTest, ConditionsCollectionsAndVisibilityRulesAreCloned)
{
    Dlg dialog;
    DlgTest::BuildAllKinds(dialog);
    auto* wait = static_cast<DlgNodeWait*>(dialog.FindNodeByName(Symbol("wait")));
    auto* waitCopy = static_cast<DlgNodeWait*>(CloneDlgNode(wait));
    ASSERT_EQ(waitCopy->GetNumConditions(), 1);
    EXPECT_NE(waitCopy->GetCondition(0), wait->GetCondition(0));
    EXPECT_EQ(waitCopy->GetCondition(0)->mDlgObjID, wait->GetCondition(0)->mDlgObjID);
    // Deleting through the condition-set part frees the whole node.
    DlgConditionSet* asSet = waitCopy;
    delete asSet;
    EXPECT_EQ(wait->GetNumConditions(), 1);

    auto* exchange = static_cast<DlgNodeExchange*>(dialog.FindNodeByName(Symbol("exchange")));
    auto* exchangeCopy = static_cast<DlgNodeExchange*>(CloneDlgNode(exchange));
    ASSERT_NE(exchangeCopy->mpLines, nullptr);
    ASSERT_NE(exchangeCopy->mpNotes, nullptr);
    EXPECT_NE(exchangeCopy->mpLines, exchange->mpLines);
    EXPECT_NE(exchangeCopy->mpNotes, exchange->mpNotes);
    EXPECT_EQ(exchangeCopy->FindLine(5)->mLangResProxy.mID, 77u);
    delete exchangeCopy;
    EXPECT_EQ(exchange->FindLine(5)->mLangResProxy.mID, 77u);

    DlgVisibilityConditions conditions;
    conditions.GetOrCreateVisRule();
    WeakPtr<DlgVisibilityConditions> weak(&conditions);
    DlgVisibilityConditions copied(conditions);
    EXPECT_NE(copied.mpVisRule, conditions.mpVisRule);
    EXPECT_NE(copied.mpVisRule, nullptr);
    EXPECT_EQ(copied.mpWeakPointerSlot, nullptr);
    EXPECT_EQ(weak.Get(), &conditions);
}

TEST(DlgCopyTest, ACopiedNodeIsWeaklyReferableOnItsOwn)
{
    auto source = std::make_unique<DlgNodeExit>();
    WeakPtr<DlgNode> toSource(source.get());
    std::unique_ptr<DlgNode> copy(CloneDlgNode(source.get()));
    EXPECT_EQ(copy->mpWeakPointerSlot, nullptr);
    WeakPtr<DlgNode> toCopy(copy.get());
    source.reset();
    EXPECT_EQ(toSource.Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), copy.get());
}

TEST(DlgCopyTest, AJumpCopyHoldsItsOwnReferenceOnTheTargetDialog)
{
    DlgNodeJump jump;
    jump.mhJumpToDlg = Handle<Dlg>::HandleFromName(Symbol("other.dlog"));
    HandleObjectInfo* record = jump.mhJumpToDlg.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t before = record->GetRefCount();
    std::unique_ptr<DlgNode> copy(CloneDlgNode(&jump));
    EXPECT_EQ(record->GetRefCount(), before + 1);
    copy.reset();
    EXPECT_EQ(record->GetRefCount(), before);
}
} // namespace
