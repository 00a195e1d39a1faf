// Phoneme tables: the standard phonemes, a new table's entries, adding clips, collecting the
// phonemes that can play, the stored form and the resource operations.

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/PhonemeTable.h"
#include "meta/MetaOperations.h"
#include "script/host/ScriptManager.h"
#include "sound/SoundData.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using PhonemeTableTest = LocalizationFixture;

TEST_F(PhonemeTableTest, TheStandardPhonemesComeInTrackOrder)
{
    const char* const expected[] = {"AA", "EE", "I",  "O",  "U",       "MM",     "FV",
                                    "TH", "LL", "NN", "SH", "Default", "Neutral"};
    for (int32_t i = 0; i < PhonemeTable::kStandardPhonemeCount; ++i)
        EXPECT_EQ(PhonemeTable::StandardPhoneme(i), Symbol(expected[i])) << i;
    EXPECT_TRUE(PhonemeTable::StandardPhoneme(PhonemeTable::kStandardPhonemeCount).IsEmpty());
    EXPECT_TRUE(PhonemeTable::StandardPhoneme(-1).IsEmpty());
}

TEST_F(PhonemeTableTest, ANewTableHasTwelveEmptyEntriesAndNothingToCollect)
{
    PhonemeTable table;
    EXPECT_TRUE(table.mName.empty());
    EXPECT_EQ(table.mContributionScaler, 1.0f);
    ASSERT_EQ(table.mAnimations.size(), 12u);
    for (int32_t i = 0; i < 12; ++i)
    {
        auto found = table.mAnimations.find(PhonemeTable::StandardPhoneme(i));
        ASSERT_NE(found, table.mAnimations.end()) << i;
        EXPECT_TRUE(found->second.mAnimation.mhAnim.IsEmpty());
        EXPECT_TRUE(found->second.mAnimation.mhChore.IsEmpty());
        EXPECT_EQ(found->second.mContributionScalar, 1.0f);
        EXPECT_EQ(found->second.mTimeScalar, 1.0f);
    }
    EXPECT_EQ(table.mAnimations.count(Symbol("Neutral")), 0u);
    Set<Symbol> phonemes;
    table.CollectPhonemes(phonemes);
    EXPECT_TRUE(phonemes.empty());
}

TEST_F(PhonemeTableTest, AnEntryHoldsOneClipAndOnlyClipsThatLoadAreCollected)
{
    CacheNew<Animation>("pt_aa.anm");
    CacheNew<Chore>("pt_ee.chore");
    PhonemeTable table;
    table.AddAnimation(Symbol("EE"), Handle<Animation>::HandleFromName(Symbol("pt_aa.anm")));
    table.AddChore(Symbol("EE"), Handle<Chore>::HandleFromName(Symbol("pt_ee.chore")));
    table.AddAnimation(Symbol("AA"), Handle<Animation>::HandleFromName(Symbol("pt_aa.anm")));
    table.AddAnimation(Symbol("O"), Handle<Animation>::HandleFromName(Symbol("pt_missing.anm")));
    table.mAnimations[Symbol("EE")].mTimeScalar = 2.0f;
    table.AddChore(Symbol("Neutral"), Handle<Chore>::HandleFromName(Symbol("pt_ee.chore")));

    const PhonemeTable::PhonemeEntry& ee = table.mAnimations[Symbol("EE")];
    EXPECT_TRUE(ee.mAnimation.mhAnim.IsEmpty());
    EXPECT_EQ(ee.mAnimation.mhChore.GetObjectName(), Symbol("pt_ee.chore"));
    EXPECT_EQ(ee.mTimeScalar, 2.0f) << "a new clip keeps the entry's scalars";
    const PhonemeTable::PhonemeEntry& neutral = table.mAnimations[Symbol("Neutral")];
    EXPECT_EQ(neutral.mContributionScalar, 1.0f);
    EXPECT_EQ(neutral.mTimeScalar, 1.0f);
    EXPECT_EQ(table.mAnimations.size(), 13u);

    Set<Symbol> phonemes;
    table.CollectPhonemes(phonemes);
    EXPECT_EQ(phonemes, (Set<Symbol>{Symbol("AA"), Symbol("EE"), Symbol("Neutral")}));
}

TEST_F(PhonemeTableTest, TheStoredFormKeepsNameScalerAndEntries)
{
    PhonemeTable table;
    table.mName = "mouth.ptable";
    table.mContributionScaler = 0.5f;
    table.AddAnimation(Symbol("MM"), Handle<Animation>::HandleFromName(Symbol("pt_mm.anm")));
    table.mAnimations[Symbol("MM")].mContributionScalar = 0.25f;
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(table, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    PhonemeTable back;
    back.mAnimations.clear();
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mName, String("mouth.ptable"));
    EXPECT_EQ(back.mContributionScaler, 0.5f);
    ASSERT_EQ(back.mAnimations.size(), 12u);
    EXPECT_EQ(back.mAnimations[Symbol("MM")].mAnimation.mhAnim.GetObjectName(), Symbol("pt_mm.anm"));
    EXPECT_EQ(back.mAnimations[Symbol("MM")].mContributionScalar, 0.25f);
    EXPECT_EQ(WriteObject(back), written);
}

TEST_F(PhonemeTableTest, TheResourceTakesItsNameAndLoadsItsClips)
{
    MetaClassDescription* type = GetMetaClassDescription<PhonemeTable>();
    EXPECT_STREQ(type->mpExt, "ptable");
    PhonemeTable table;
    String name("mouth.ptable");
    EXPECT_EQ(PerformMetaOperation(&table, type, nullptr, eMetaOpId_SetObjectName, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(table.mName, name);
    CacheNew<Animation>("pt_load.anm");
    table.AddAnimation(Symbol("AA"), Handle<Animation>::HandleFromName(Symbol("pt_load.anm")));
    EXPECT_EQ(PerformMetaOperation(&table, type, nullptr, eMetaOpId_Load, nullptr, nullptr), eMetaOp_Succeed);
    EXPECT_TRUE(table.mAnimations[Symbol("AA")].mAnimation.mhAnim.IsLoaded());
    MetaOperationPreloadReferences preload;
    preload.mPriority = 2.0f;
    EXPECT_EQ(PerformMetaOperation(&table, type, nullptr, eMetaOpId_PreloadReferences, nullptr, &preload),
              eMetaOp_Succeed);
}

TEST_F(PhonemeTableTest, TheScriptFunctionAddsAnimationsAndChoresOnly)
{
    BootScripting(false, false);
    PhonemeTable* table = CacheNew<PhonemeTable>("pt_script.ptable");
    CacheNew<Animation>("pt_script.anm");
    CacheNew<Chore>("pt_script.chore");
    CacheNew<SoundData>("pt_script.wav");
    ScriptManager::ExecuteForResults("PhonemeTableAddAnimation('pt_script.ptable', 'AA', 'pt_script.anm')");
    ScriptManager::ExecuteForResults("PhonemeTableAddAnimation('pt_script.ptable', 'FV', 'pt_script.chore')");
    ScriptManager::ExecuteForResults("PhonemeTableAddAnimation('pt_script.ptable', 'EE', 'pt_script.wav')");
    ScriptManager::ExecuteForResults("PhonemeTableAddAnimation('pt_script.ptable', 'O', 'pt_none.anm')");
    ShutdownScripting();
    EXPECT_EQ(table->mAnimations[Symbol("AA")].mAnimation.mhAnim.GetObjectName(), Symbol("pt_script.anm"));
    EXPECT_EQ(table->mAnimations[Symbol("FV")].mAnimation.mhChore.GetObjectName(), Symbol("pt_script.chore"));
    EXPECT_TRUE(table->mAnimations[Symbol("EE")].mAnimation.mhChore.IsEmpty());
    EXPECT_TRUE(table->mAnimations[Symbol("EE")].mAnimation.mhAnim.IsEmpty());
    EXPECT_TRUE(table->mAnimations[Symbol("O")].mAnimation.mhAnim.IsEmpty());
}
} // namespace
