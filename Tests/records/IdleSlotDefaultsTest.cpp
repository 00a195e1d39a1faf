// The idle slot records (defaults, descriptions, stored form) and the script functions that fetch
// a slot's defaults from the global preferences and edit them in place.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "chore/IdleSlotDefaults.h"
#include "language/LanguageTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManager.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
std::string IdleMemberNames(MetaClassDescription* d)
{
    std::string names;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        names += std::string(m->mpName) + ";";
    return names;
}

void ExpectTransition(const IdleTransitionSettings& t, float time, int32_t style)
{
    EXPECT_EQ(t.mTransitionTime, time);
    EXPECT_EQ(t.mTransitionStyle, style);
}

TEST(IdleSlotRecords, DefaultsAndUnsetOverrides)
{
    const IdleSlotDefaults defaults;
    for (const IdleTransitionSettings* t :
         {&defaults.mTransitionInDefault, &defaults.mTransitionDefault, &defaults.mTransitionOutDefault})
        ExpectTransition(*t, 0.25f, 4);
    EXPECT_EQ(defaults.mBasePriority, 100);
    EXPECT_TRUE(defaults.mSlotFriendlyName.IsEmpty());

    const IdleSlotDefaults unset = IdleSlotDefaults::MakeUnset();
    for (const IdleTransitionSettings* t :
         {&unset.mTransitionInDefault, &unset.mTransitionDefault, &unset.mTransitionOutDefault})
        ExpectTransition(*t, -1.0f, 1);
    EXPECT_EQ(unset.mBasePriority, -99999);
}

TEST(IdleSlotRecords, DescriptionsListTheStoredMembersAndOperations)
{
    MetaClassDescription* slot = GetMetaClassDescription<IdleSlotDefaults>();
    EXPECT_EQ(IdleMemberNames(slot),
              "mTransitionInDefault;mTransitionDefault;mTransitionOutDefault;mBasePriority;mSlotFriendlyName;");
    MetaClassDescription* transition = GetMetaClassDescription<IdleTransitionSettings>();
    EXPECT_EQ(IdleMemberNames(transition), "mTransitionTime;mTransitionStyleDummy;");
    IdleSlotDefaults record;
    for (int32_t id : {static_cast<int32_t>(eMetaOpId_ScriptLock), static_cast<int32_t>(eMetaOpId_ScriptUnlock)})
        EXPECT_EQ(PerformMetaOperation(&record, slot, nullptr, id, nullptr, nullptr), eMetaOp_Succeed) << id;
    EXPECT_EQ(
        PerformMetaOperation(&record.mTransitionDefault, transition, nullptr, eMetaOpId_NoName4, nullptr, nullptr),
        eMetaOp_Succeed);
}

// The stream holds the live style through its copy: written from the live style, read into it.
TEST(IdleSlotRecords, StoredFormCarriesTheLiveStyle)
{
    IdleSlotDefaults written;
    written.mTransitionInDefault = {0.5f, IdleTransitionSettings::eStyle_Immediate, 0};
    written.mTransitionDefault = {1.5f, IdleTransitionSettings::eStyle_Linear, 0};
    written.mTransitionOutDefault = {0.0f, IdleTransitionSettings::eStyle_Ease, 0};
    written.mBasePriority = -998;
    written.mSlotFriendlyName = Symbol("Background Slot");
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(written.mTransitionInDefault.mTransitionStyleDummy, 2);

    IdleSlotDefaults read = IdleSlotDefaults::MakeUnset();
    ASSERT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    ExpectTransition(read.mTransitionInDefault, 0.5f, 2);
    ExpectTransition(read.mTransitionDefault, 1.5f, 3);
    ExpectTransition(read.mTransitionOutDefault, 0.0f, 4);
    EXPECT_EQ(read.mBasePriority, -998);
    EXPECT_EQ(read.mSlotFriendlyName, Symbol("Background Slot"));
}

// The checksum folds the live style and the time: changing either changes it.
TEST(IdleSlotRecords, ChecksumFollowsStyleAndTime)
{
    auto crcOf = [](IdleTransitionSettings t) {
        MetaOperationStateCrc crc;
        EXPECT_EQ(PerformMetaOperation(&t, GetMetaClassDescription<IdleTransitionSettings>(), nullptr,
                                       eMetaOpId_StateCrc, nullptr, &crc),
                  eMetaOp_Succeed);
        return crc.mCrc;
    };
    const uint32_t base = crcOf({0.25f, 4, 0});
    EXPECT_EQ(crcOf({0.25f, 4, 9}), base);
    EXPECT_NE(crcOf({0.25f, 3, 0}), base);
    EXPECT_NE(crcOf({0.5f, 4, 0}), base);
}

TEST(IdleSlotRecords, WordsOfTransitionsAndStyles)
{
    IdleSlotDefaults record;
    EXPECT_EQ(record.FindTransition("in"), &record.mTransitionInDefault);
    EXPECT_EQ(record.FindTransition("Transition"), &record.mTransitionDefault);
    EXPECT_EQ(record.FindTransition("OUT"), &record.mTransitionOutDefault);
    EXPECT_EQ(record.FindTransition("between"), nullptr);
    EXPECT_EQ(record.FindTransition(nullptr), nullptr);
    EXPECT_EQ(IdleTransitionStyleFromWord("Ease"), 4);
    EXPECT_EQ(IdleTransitionStyleFromWord("IMMEDIATE"), 2);
    EXPECT_EQ(IdleTransitionStyleFromWord("linear"), 3);
    EXPECT_EQ(IdleTransitionStyleFromWord("smooth"), 0);
    EXPECT_EQ(IdleTransitionStyleFromWord(""), 0);
}

Handle<PropertySet> IdleTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("idle_test_prefs.prop");
    return sPrefs;
}

const char* const kIdleSlot1 = "Idle Defaults: Idle Slot 1";

// Preferences whose parent, the project's idle file, holds slot 1's defaults and a key of another
// type under slot 2's key; scripting booted.
class IdleSlotDefaultsScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mProject = MakeCachedPropertySet("idle_test_project_idle.prop");
        IdleTestPrefs().GetObject()->ClearParents(0);
        ASSERT_TRUE(IdleTestPrefs().GetObject()->AddParent(mProject, false, true, false, false));
        mProject.GetObject()->SetKeyValue(Symbol(kIdleSlot1), IdleSlotDefaults());
        mProject.GetObject()->SetKeyValue(Symbol("Idle Defaults: Idle Slot 2"), 5.0f);
        SetGlobalPrefsGetter(&IdleTestPrefs);
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        SetGlobalPrefsGetter(nullptr);
        IdleTestPrefs().GetObject()->ClearParents(0);
    }

    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }
    IdleSlotDefaults& Slot1() { return *mProject.GetObject()->GetKeyValue<IdleSlotDefaults>(Symbol(kIdleSlot1)); }

    Handle<PropertySet> mProject;
};

TEST_F(IdleSlotDefaultsScriptTest, GetFindsTheRecordThroughTheParentsOrNil)
{
    EXPECT_EQ(FindIdleSlotDefaults(Symbol(kIdleSlot1)), &Slot1());
    EXPECT_EQ(Run("return type(IdleGetSlotDefaults('Idle Defaults: Idle Slot 1'))"), "table");
    EXPECT_EQ(Run("return tostring(IdleGetSlotDefaults('Idle Defaults: Idle Slot 3'))"), "nil");
    EXPECT_EQ(Run("return tostring(IdleGetSlotDefaults('Idle Defaults: Idle Slot 2'))"), "nil");
    EXPECT_EQ(Run("return tostring(IdleGetSlotDefaults())"), "nil");
    EXPECT_EQ(Run("local a = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') "
                  "local b = IdleGetSlotDefaults('idle defaults: idle slot 1') return tostring(a == b)"),
              "true");
}

// Each row runs one call on the record fetched as r and checks the record after it.
struct IdleSetterCase
{
    const char* call;
    std::function<void(const IdleSlotDefaults&)> check;
};

TEST_F(IdleSlotDefaultsScriptTest, SettersEditTheRecordInPlace)
{
    const IdleSetterCase cases[] = {
        {"IdleSetSlotDefaultsTransitionStyle(r, 'OUT', 'Linear')",
         [](const IdleSlotDefaults& d) {
             ExpectTransition(d.mTransitionOutDefault, 0.25f, 3);
             ExpectTransition(d.mTransitionInDefault, 0.25f, 4);
             ExpectTransition(d.mTransitionDefault, 0.25f, 4);
         }},
        {"IdleSetSlotDefaultsTransitionStyle(r, 'in', 'immediate')",
         [](const IdleSlotDefaults& d) { ExpectTransition(d.mTransitionInDefault, 0.25f, 2); }},
        {"IdleSetSlotDefaultsTransitionStyle(r, 'in', 'smooth')",
         [](const IdleSlotDefaults& d) { ExpectTransition(d.mTransitionInDefault, 0.25f, 4); }},
        {"IdleSetSlotDefaultsTransitionStyle(r, 'between', 'linear')",
         [](const IdleSlotDefaults& d) {
             for (const IdleTransitionSettings* t :
                  {&d.mTransitionInDefault, &d.mTransitionDefault, &d.mTransitionOutDefault})
                 ExpectTransition(*t, 0.25f, 4);
         }},
        {"IdleSetSlotDefaultsTransitionTime(r, 'transition', 0.5)",
         [](const IdleSlotDefaults& d) {
             ExpectTransition(d.mTransitionDefault, 0.5f, 4);
             ExpectTransition(d.mTransitionInDefault, 0.25f, 4);
             ExpectTransition(d.mTransitionOutDefault, 0.25f, 4);
         }},
        {"IdleSetSlotDefaultsTransitionTime(r, 'Out', '1.5')",
         [](const IdleSlotDefaults& d) { ExpectTransition(d.mTransitionOutDefault, 1.5f, 4); }},
        {"IdleSetSlotDefaultsBasePriority(r, 7.9)", [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mBasePriority, 7); }},
        {"IdleSetSlotDefaultsBasePriority(r, '-2.9')",
         [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mBasePriority, -2); }},
        {"IdleSetSlotDefaultsBasePriority(r, {})", [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mBasePriority, 0); }},
        {"IdleSetSlotDefaultsFriendlyName(r, 'Wall Lean')",
         [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mSlotFriendlyName, Symbol("Wall Lean")); }},
        {"IdleSetSlotDefaultsFriendlyName(r)",
         [](const IdleSlotDefaults& d) { EXPECT_TRUE(d.mSlotFriendlyName.IsEmpty()); }},
        // No record, or not one: nothing changes.
        {"IdleSetSlotDefaultsBasePriority(nil, 5)", [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mBasePriority, 100); }},
        {"IdleSetSlotDefaultsBasePriority({}, 5)", [](const IdleSlotDefaults& d) { EXPECT_EQ(d.mBasePriority, 100); }},
        {"IdleSetSlotDefaultsTransitionTime('Idle Defaults: Idle Slot 1', 'in', 3)",
         [](const IdleSlotDefaults& d) { ExpectTransition(d.mTransitionInDefault, 0.25f, 4); }},
    };
    for (const IdleSetterCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        Slot1() = IdleSlotDefaults();
        Slot1().mSlotFriendlyName = Symbol("before");
        Run(std::string("local r = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') ") + c.call);
        c.check(Slot1());
    }
}

// A change through one fetched table is seen through another and by the engine's lookup.
TEST_F(IdleSlotDefaultsScriptTest, ChangeThroughOneTableIsSeenThroughTheOther)
{
    Run("local a = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') IdleSetSlotDefaultsBasePriority(a, 12)");
    Run("local b = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') IdleSetSlotDefaultsBasePriority(b, "
        "b == IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') and 13 or 0)");
    EXPECT_EQ(FindIdleSlotDefaults(Symbol(kIdleSlot1))->mBasePriority, 13);
}
} // namespace
