// The language lookup map's records per dialog and the language register's stored form.

#include <gtest/gtest.h>

#include "language/LanguageLookupMap.h"
#include "language/LanguageRegister.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
TEST(LanguageLookupMapTest, RecordsAreFoundByDialogAndAddedOnlyWhenAsked)
{
    DCArray<LanguageLookupMap::DlgIDSet> sets;
    const Handle<Dlg> intro = Handle<Dlg>::HandleFromName(Symbol("intro.dlog"));
    const Handle<Dlg> outro = Handle<Dlg>::HandleFromName(Symbol("outro.dlog"));
    EXPECT_EQ(LanguageLookupMap::FindOrAddDlgIDSet(sets, intro, false), nullptr);
    LanguageLookupMap::DlgIDSet* added = LanguageLookupMap::FindOrAddDlgIDSet(sets, intro, true);
    ASSERT_NE(added, nullptr);
    added->mIDRange.max = 9;
    added->mAdditionalIDs.insert(4u);
    EXPECT_EQ(LanguageLookupMap::FindOrAddDlgIDSet(sets, intro, true), added);
    EXPECT_NE(LanguageLookupMap::FindOrAddDlgIDSet(sets, outro, true), added);
    EXPECT_EQ(sets.GetSize(), 2);
    added->Reset();
    EXPECT_TRUE(added->mhDlg.IsEmpty());
    EXPECT_TRUE(added->mAdditionalIDs.empty());
    EXPECT_EQ(added->mIDRange.max, 0u);
    LanguageLookupMap::ClearDlgIDSets(sets);
    EXPECT_EQ(sets.GetSize(), 0);
}

TEST(LanguageLookupMapTest, MapsAndRegistersWriteBackTheSameBytes)
{
    LanguageLookupMap map;
    LanguageLookupMap::DlgIDSet* set =
        LanguageLookupMap::FindOrAddDlgIDSet(map.mIDSets, Handle<Dlg>::HandleFromName(Symbol("a.dlog")), true);
    set->mIDRange.min = 3;
    set->mIDRange.max = 7;
    set->mAdditionalIDs.insert(11u);
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(map, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    LanguageLookupMap back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mIDSets.GetSize(), 1);
    EXPECT_EQ(back.mIDSets[0].mIDRange.max, 7u);
    EXPECT_EQ(WriteObject(back), written);

    LanguageRegister reg;
    reg.GetNextUniqueID(true);
    reg.GetNextUniqueID(true);
    const Bytes registerBytes = WriteObject(reg, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    LanguageRegister registerBack;
    ASSERT_EQ(ReadObject(registerBytes, registerBack), eMetaOp_Succeed);
    EXPECT_EQ(registerBack.GetNextUniqueID(false), 3);
    EXPECT_STREQ(GetMetaClassDescription<LanguageRegister>()->mpExt, "lanreg");
}
} // namespace
