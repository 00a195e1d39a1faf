#include <memory>

#include "PropertySetTestSupport.h"
#include "containers/List.h"
#include "meta/MetaOperations.h"
#include "properties/PropertyKeyFunction.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"

namespace
{
TEST(PropertySetTypeSupport, DescriptionsCarryTheirNamesExtensionAndOperations)
{
    MetaClassDescription* set = GetMetaClassDescription<PropertySet>();
    EXPECT_EQ(set->GetName(), String("PropertySet"));
    EXPECT_STREQ(set->mpExt, "prop");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("prop"), set);
    for (int32_t id : {eMetaOpId_Equivalence, eMetaOpId_HandleObjectSet, eMetaOpId_HandleObjectCleared})
        EXPECT_NE(set->GetOperation(id), nullptr) << id;
    MetaMemberDescription* keys = set->FindMember("mKeyMap");
    ASSERT_NE(keys, nullptr);
    EXPECT_NE(keys->mFlags & MetaMemberDescription::eFlag_NotSerialised, 0u);
    EXPECT_NE(set->FindMember("mPropVersion"), nullptr);
    EXPECT_NE(set->FindMember("mPropertyFlags"), nullptr);

    EXPECT_EQ(GetMetaClassDescription<PropertySet::KeyInfo>()->GetName(), String("PropertySet::KeyInfo"));
    EXPECT_NE(GetMetaClassDescription<PropertySet::KeyInfo>()->GetOperation(eMetaOpId_StateCrc), nullptr);
    EXPECT_NE(GetMetaClassDescription<PropertySet::KeyMap>()->mFlags & MetaClassDescription::eFlag_NotSerialised, 0u);
    EXPECT_EQ(GetMetaClassDescription<PropertySetParentInfo>()->GetName(), String("PropertySet::ParentInfo"));
}

TEST(PropertySetTypeSupport, StartUpRegistersThePropertyContainers)
{
    const char* names[] = {
        "DCArray<DCArray<PropertySet>>",
        "DCArray<Handle<PropertySet>>",
        "DCArray<PropertySet>",
        "List<Handle<PropertySet>>",
        "List<List<PropertySet>>",
        "List<PropertySet>",
        "Map<int,PropertySet,less<int>>",
        "Map<String,PropertySet,less<String>>",
        "Map<String,Handle<PropertySet>,less<String>>",
        "Set<Handle<PropertySet>,less<Handle<PropertySet>>>",
        "List<PropertySet::ParentInfo>",
    };
    for (const char* name : names)
    {
        MetaClassDescription* description = FindMetaClassDescription(Symbol(name));
        ASSERT_NE(description, nullptr) << name;
        EXPECT_NE(description->GetOperation(eMetaOpId_Serialize), nullptr) << name;
    }
}

TEST(PropertySetTypeSupport, DescriptionsMakeCopyAndCompareSets)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* made = static_cast<PropertySet*>(type->New());
    ASSERT_NE(made, nullptr);
    made->SetKeyValue(Symbol("k"), 2);
    PropertySet copy(*made);
    EXPECT_TRUE(MetaEquals(made, type, &copy));
    copy.SetKeyValue(Symbol("k"), 3);
    EXPECT_FALSE(MetaEquals(made, type, &copy));
    type->Delete(made);
}

TEST(PropertySetTypeSupport, KeyRecordsAreNotCopiedThroughTheirDescription)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet::KeyInfo>();
    PropertySet set;
    set.SetKeyValue(Symbol("k"), 9);
    PropertySet::KeyInfo target;
    target.mKeyName = Symbol("untouched");
    type->CopyConstruct(&target, set.FindLocalKeyInfo(Symbol("k")));
    EXPECT_EQ(target.mKeyName, Symbol("untouched"));
    EXPECT_TRUE(target.mValue.IsEmpty());

    MetaClassDescription* mapType = GetMetaClassDescription<PropertySet::KeyMap>();
    PropertySet::KeyMap copied;
    mapType->Destroy(&copied);
    mapType->CopyConstruct(&copied, &set.GetKeyMap());
    EXPECT_TRUE(copied.empty());
}

TEST(PropertySetTypeSupport, KeyRecordStateCrcFollowsTheValueAndSkipsEmptyRecords)
{
    MetaOperation crc = GetMetaClassDescription<PropertySet::KeyInfo>()->GetOperation(eMetaOpId_StateCrc);
    ASSERT_NE(crc, nullptr);
    PropertySet::KeyInfo empty;
    MetaOperationStateCrc state;
    EXPECT_EQ(crc(&empty, nullptr, nullptr, &state), eMetaOp_Skipped);

    PropertySet a, b;
    a.SetKeyValue(Symbol("k"), 1);
    b.SetKeyValue(Symbol("k"), 2);
    MetaOperationStateCrc crcA, crcB;
    crc(a.FindLocalKeyInfo(Symbol("k")), nullptr, nullptr, &crcA);
    crc(b.FindLocalKeyInfo(Symbol("k")), nullptr, nullptr, &crcB);
    EXPECT_NE(crcA.mCrc, crcB.mCrc);
}

TEST(PropertySetTypeSupport, KeyFunctionsCompareBySetAndKeyAndStoreLocally)
{
    PropertySet target, parent;
    parent.SetKeyValue(Symbol("k"), 1);
    LinkParent(target, parent);
    std::unique_ptr<PropertyKeyFunction> a(PropertyKeyFunction::Create(&target, Symbol("k")));
    std::unique_ptr<PropertyKeyFunction> same(PropertyKeyFunction::Create(&target, Symbol("k")));
    std::unique_ptr<PropertyKeyFunction> other(PropertyKeyFunction::Create(&target, Symbol("j")));
    EXPECT_TRUE(a->Equals(same.get()));
    EXPECT_FALSE(a->Equals(other.get()));
    EXPECT_EQ(a->GetObject(), nullptr);
    const int five = 5;
    a->Call(&five, GetMetaClassDescription<int>());
    ASSERT_NE(target.FindLocalKeyInfo(Symbol("k")), nullptr);
    EXPECT_EQ(*IntValue(target, "k"), 5);
    EXPECT_EQ(*IntValue(parent, "k"), 1);
}

TEST(PropertySetTypeSupport, AKeyFunctionOutlivingItsSetDoesNothing)
{
    auto set = std::make_unique<PropertySet>();
    std::unique_ptr<PropertyKeyFunction> function(PropertyKeyFunction::Create(set.get(), Symbol("k")));
    set.reset();
    EXPECT_EQ(function->GetSet(), nullptr);
    const int five = 5;
    function->Call(&five, GetMetaClassDescription<int>()); // must not touch the dead set
}

TEST(PropertySetTypeSupport, CachedResourceRecordsAreNamedNonTemporaryRecords)
{
    EXPECT_FALSE(IsCachedResourceRecord(nullptr));
    HandleBase temporary = HandleObjectInfoTable::Get()->CreateRecord(Symbol("temp.prop"), nullptr,
                                                                      GetMetaClassDescription<PropertySet>(), false);
    EXPECT_FALSE(IsCachedResourceRecord(temporary.GetHandleObjectInfo()));
    Handle<PropertySet> listed = Handle<PropertySet>::HandleFromName(Symbol("listed.prop"));
    ASSERT_NE(listed.GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(IsCachedResourceRecord(listed.GetHandleObjectInfo()));
}

TEST(PropertySetTypeSupport, AttachingAStoredSetToARecordMakesItTheSetsRecord)
{
    PropertySet set;
    HandleBase record = HandleObjectInfoTable::Get()->CreateRecord(Symbol("attached.prop"), nullptr,
                                                                   GetMetaClassDescription<PropertySet>(), false);
    record.GetHandleObjectInfo()->SetObject(&set);
    EXPECT_EQ(set.GetHandleObjectInfo(), record.GetHandleObjectInfo());
    EXPECT_EQ(set.GetHandle().GetHandleObjectInfo(), record.GetHandleObjectInfo());
    record.GetHandleObjectInfo()->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
    record.GetHandleObjectInfo()->SetObject(nullptr);
}

TEST(PropertySetTypeSupport, ParentListsCompareInOrder)
{
    PropertySet a, b;
    List<Handle<PropertySet>> first, second, shorter;
    first.push_back(a.GetHandle());
    first.push_back(b.GetHandle());
    second.push_back(b.GetHandle());
    second.push_back(a.GetHandle());
    shorter.push_back(a.GetHandle());
    MetaClassDescription* type = GetMetaClassDescription<List<Handle<PropertySet>>>();
    EXPECT_TRUE(MetaEquals(&first, type, &first));
    EXPECT_FALSE(MetaEquals(&first, type, &second));
    EXPECT_FALSE(MetaEquals(&first, type, &shorter));
}
} // namespace
