// The property layer joined to the layers below: the callback rings of core find their keys through
// property sets, and the embedded sets of a cached set are listed in the object cache.

#include <string>
#include <vector>

#include "PropertySetTestSupport.h"

#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{
// Records the value and type it was called with; bound to the given object.
class KeyProbe final : public FunctionBase
{
public:
    KeyProbe(void* owner, int* calls, int* value) : mOwner(owner), mCalls(calls), mValue(value) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void* GetObject() const override { return mOwner; }
    void Call(const void*) override {}
    void Call(const void* arg, MetaClassDescription* description) override
    {
        ++*mCalls;
        *mValue = description == GetMetaClassDescription<int>() ? *static_cast<const int*>(arg) : -1;
    }

private:
    void* mOwner;
    int* mCalls;
    int* mValue;
};

TEST(PropertiesWiring, CallbackRingsFindKeysThroughPropertySetsAndTheirParents)
{
    PropertySet parent, child;
    parent.SetKeyValue(Symbol("speed"), 5);
    child.SetKeyValue(Symbol("local"), 2);
    ASSERT_TRUE(LinkParent(child, parent));
    int owner = 0, calls = 0, value = 0;
    Callbacks ring;
    ASSERT_TRUE(ring.AddCallback(new KeyProbe(&owner, &calls, &value)));

    struct Case
    {
        const char* key;
        int calls;
        int value;
    };
    const Case cases[] = {{"local", 1, 2}, {"speed", 1, 5}, {"absent", 0, 0}};
    for (const Case& c : cases)
    {
        calls = 0;
        value = 0;
        EXPECT_EQ(ring.CallForObject(&owner, &child, Symbol(c.key), nullptr), c.calls) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    // A key held by a set excluded from notifications is not passed on.
    parent.mPropertyFlags.Set(PropertySet::ePropFlag_Excluded);
    EXPECT_EQ(ring.CallForObject(&owner, &child, Symbol("speed"), nullptr), 0);
    EXPECT_EQ(ring.CallForObject(&owner, &child, Symbol("local"), nullptr), 1);
    parent.mPropertyFlags.Clear(PropertySet::ePropFlag_Excluded);
}

TEST(PropertiesWiring, EmbeddedSetsOfACachedSetAreListedInTheObjectCache)
{
    PropertySet set;
    PropertySet inner;
    inner.SetKeyValue(Symbol("depth"), 1);
    set.SetKeyValue(Symbol("nested"), inner);
    Handle<PropertySet> owner = Handle<PropertySet>::HandleFromName(Symbol("wired_owner.prop"));
    HandleObjectInfo* ownerRecord = owner.GetHandleObjectInfo();
    ASSERT_NE(ownerRecord, nullptr);
    ownerRecord->SetObject(&set); // attaching the set lists its embedded sets
    PropertySet* embedded = set.GetKeyValue<PropertySet>(Symbol("nested"));
    ASSERT_NE(embedded, nullptr);

    const String name = PropertySet::GetEmbeddedSetName(ownerRecord, Symbol("nested"));
    HandleBase listed =
        ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache));
    ASSERT_FALSE(listed.IsEmpty());
    HandleObjectInfo* record = listed.GetHandleObjectInfo();
    EXPECT_EQ(record->GetObject(), embedded);
    EXPECT_EQ(embedded->GetHandleObjectInfo(), record);
    EXPECT_TRUE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable);

    // The key goes: the record lets go of the set without deleting it.
    ASSERT_TRUE(set.RemoveKey(Symbol("nested")));
    EXPECT_EQ(record->GetObject(), nullptr);
    EXPECT_FALSE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable);

    ownerRecord->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
    ownerRecord->SetObject(nullptr);
}

TEST(PropertiesWiring, ClearingACachedSetLetsGoOfEveryEmbeddedSetAmongPlainKeys)
{
    // Plain values of several types around the embedded sets, so that whatever order the keys
    // are released in, plain types have been met before and after each set; a small set and one
    // large enough to give its records back in address order.
    const char* embeddedKeys[] = {"first nested", "second nested", "third nested"};
    for (int plainKeys : {30, 600})
    {
        SCOPED_TRACE(plainKeys);
        PropertySet set;
        for (int i = 0; i < plainKeys; ++i)
        {
            const std::string name = "plain " + std::to_string(i);
            if (i % 3 == 0)
                set.SetKeyValue(Symbol(name.c_str()), i);
            else if (i % 3 == 1)
                set.SetKeyValue(Symbol(name.c_str()), String("a text too long to live inside the String"));
            else
                set.SetKeyValue(Symbol(name.c_str()), 0.5f * static_cast<float>(i));
        }
        PropertySet inner;
        inner.SetKeyValue(Symbol("depth"), 1);
        for (const char* key : embeddedKeys)
            set.SetKeyValue(Symbol(key), inner);
        Handle<PropertySet> owner = Handle<PropertySet>::HandleFromName(Symbol("wired_clear_owner.prop"));
        HandleObjectInfo* ownerRecord = owner.GetHandleObjectInfo();
        ASSERT_NE(ownerRecord, nullptr);
        ownerRecord->SetObject(&set);

        std::vector<HandleObjectInfo*> records;
        for (const char* key : embeddedKeys)
        {
            const String name = PropertySet::GetEmbeddedSetName(ownerRecord, Symbol(key));
            HandleBase listed =
                ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache));
            ASSERT_FALSE(listed.IsEmpty()) << key;
            records.push_back(listed.GetHandleObjectInfo());
            ASSERT_NE(records.back()->GetObject(), nullptr) << key;
        }

        set.ClearKeys(true);
        EXPECT_EQ(set.GetNumKeys(false), 0);
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ(records[i]->GetObject(), nullptr) << embeddedKeys[i];
            EXPECT_FALSE(records[i]->mFlags & HandleObjectInfo::eFlag_NonPurgable) << embeddedKeys[i];
        }
        // The emptied set takes keys again.
        set.SetKeyValue(Symbol("again"), 5);
        ASSERT_NE(IntValue(set, "again"), nullptr);
        EXPECT_EQ(*IntValue(set, "again"), 5);

        ownerRecord->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        ownerRecord->SetObject(nullptr);
    }
}
} // namespace
