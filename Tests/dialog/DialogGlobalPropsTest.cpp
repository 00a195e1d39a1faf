// The legacy dialogs' global property set and their runtime state set.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "address/ResourceAddress.h"
#include "dialog/DialogGlobalProps.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"

namespace
{
TEST(DialogGlobalPropsTest, TheGlobalSetIsMadeOnceClearedAndDestroyed)
{
    DestroyDialogGlobalProps();
    EXPECT_FALSE(HasDialogGlobalProps());
    ClearDialogGlobalProps(); // nothing to clear: nothing is made
    EXPECT_FALSE(HasDialogGlobalProps());

    Handle<PropertySet> first = GetDialogGlobalProps();
    ASSERT_NE(first.GetObject(), nullptr);
    first->SetKeyValue(Symbol("dialog global key"), int32_t{4});
    Handle<PropertySet> again = GetDialogGlobalProps();
    EXPECT_EQ(again.GetObject(), first.GetObject());
    ASSERT_NE(again->GetKeyValue<int32_t>(Symbol("dialog global key")), nullptr);

    ClearDialogGlobalProps();
    EXPECT_TRUE(HasDialogGlobalProps());
    EXPECT_EQ(first->GetNumKeys(true), 0);

    first->SetKeyValue(Symbol("dialog global key"), int32_t{5});
    DestroyDialogGlobalProps();
    EXPECT_FALSE(HasDialogGlobalProps());
    EXPECT_EQ(first.GetObject(), nullptr); // a handle kept past the end finds no set
    Handle<PropertySet> fresh = GetDialogGlobalProps();
    ASSERT_NE(fresh.GetObject(), nullptr);
    EXPECT_EQ(fresh->GetKeyValue<int32_t>(Symbol("dialog global key")), nullptr);
    DestroyDialogGlobalProps();
}

TEST(DialogGlobalPropsTest, TheRuntimeStateSetIsTheCachedSetOfItsName)
{
    Handle<PropertySet> state = GetDialogRuntimeProps();
    ASSERT_NE(state.GetObject(), nullptr);
    // Items asked for their visibility by earlier tests keep their state here.
    ClearDialogRuntimeState();
    EXPECT_EQ(GetDialogRuntimeProps().GetObject(), state.GetObject());
    const ResourceAddress address(Symbol("runtime_dialog_logic.prop"), ResourceAddress::eScheme_VHCache);
    EXPECT_EQ(Handle<PropertySet>(address).GetObject(), state.GetObject());
    EXPECT_TRUE(state->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime));

    PropertySet element;
    state->SetKeyValue(Symbol("12"), element);
    state->SetKeyValue(Symbol("dlg visited"), true);
    ASSERT_EQ(state->GetNumKeys(false), 2);
    ClearDialogRuntimeState();
    EXPECT_EQ(state->GetNumKeys(true), 0);

    state.GetHandleObjectInfo()->SetNonPurgable(false);
    PinDialogRuntimeProps();
    EXPECT_NE(state.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
}

TEST(DialogGlobalPropsTest, AScopeHoldsTheRuntimeSetItFoundUntilItEnds)
{
    HandleObjectInfo* record = GetDialogRuntimeProps().GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    {
        const DialogRuntimePropsScope outer;
        {
            const DialogRuntimePropsScope inner;
            Handle<PropertySet> held = GetDialogRuntimeProps();
            EXPECT_EQ(held.GetHandleObjectInfo(), record);
            // Nothing can take the set from under the queries of a scope.
            EXPECT_FALSE(DiscardCachePropertySet(held));
        }
        // The inner scope's end leaves the outer one's set.
        EXPECT_EQ(GetDialogRuntimeProps().GetHandleObjectInfo(), record);
    }
    // Afterwards the set is the cache's again: once let go, the next request makes a new one.
    Handle<PropertySet> after = GetDialogRuntimeProps();
    ASSERT_TRUE(DiscardCachePropertySet(after));
    const Handle<PropertySet> made = GetDialogRuntimeProps();
    ASSERT_NE(made.GetObject(), nullptr);
    const ResourceAddress address(Symbol(kDialogRuntimePropsName), ResourceAddress::eScheme_VHCache);
    EXPECT_EQ(Handle<PropertySet>(address).GetObject(), made.GetObject());
}
// The runtime set is found by name again after anything that may have let it go, replaced it or
// unloaded it since it was last asked for; while only the cache holds it, the cache may release it.
TEST(DialogGlobalPropsTest, TheRuntimeSetIsFoundAnewAfterTheCacheChangedIt)
{
    const ResourceAddress address(Symbol(kDialogRuntimePropsName), ResourceAddress::eScheme_VHCache);
    const Symbol marker("dialog runtime marker");
    struct Case
    {
        const char* mWhat;
        // Whether the set asked for afterwards is the one that was marked.
        bool mSameSet;
        std::function<void(Handle<PropertySet>&)> mChange;
    };
    const std::vector<Case> cases = {
        {"discarded", false, [](Handle<PropertySet>& set) { ASSERT_TRUE(DiscardCachePropertySet(set)); }},
        {"discarded, and another set listed", false,
         [](Handle<PropertySet>& set) {
             ASSERT_TRUE(DiscardCachePropertySet(set));
             // Likely in the record block just given back.
             Handle<PropertySet> other = GetOrCreateCachePropertySet(Symbol("dialog_runtime_other.prop"));
             ASSERT_NE(other.GetObject(), nullptr);
             other->SetKeyValue(Symbol("dialog runtime marker"), true);
         }},
        {"let go by the cache alone", false,
         [](Handle<PropertySet>& set) {
             // Being asked for leaves no holder behind, so a release of the runtime sets lets it
             // go rather than emptying it where it stands.
             HandleObjectInfo* record = set.GetHandleObjectInfo();
             set.Clear();
             EXPECT_EQ(record->GetRefCount(), 1); // the table's
             Handle<PropertySet> last(record);
             ASSERT_TRUE(DiscardCachePropertySet(last));
         }},
        {"replaced", false,
         [](Handle<PropertySet>& set) {
             auto* other = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
             other->mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
             set.GetHandleObjectInfo()->SetObject(other);
         }},
        {"unpinned and purged", false,
         [](Handle<PropertySet>& set) {
             ReleaseCachePropertySet(set);
             ASSERT_TRUE(set.GetHandleObjectInfo()->Unload());
         }},
        {"renamed", false,
         [&](Handle<PropertySet>&) {
             ObjCacheMgr::Get()->RenameObject(address, Symbol("dialog_runtime_renamed.prop"));
         }},
        {"unpinned only", true, [](Handle<PropertySet>& set) { ReleaseCachePropertySet(set); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        {
            Handle<PropertySet> set = GetDialogRuntimeProps();
            ASSERT_NE(set.GetObject(), nullptr);
            set->SetKeyValue(marker, true);
            ASSERT_EQ(GetDialogRuntimeProps().GetObject(), set.GetObject()); // found the quick way now
            c.mChange(set);
        }
        // Asked for without a handle first, then with one: the same set either way.
        PropertySet* const object = GetDialogRuntimePropsObject();
        const Handle<PropertySet> found = GetDialogRuntimeProps();
        ASSERT_NE(found.GetObject(), nullptr);
        EXPECT_EQ(object, found.GetObject());
        EXPECT_EQ(Handle<PropertySet>(address).GetObject(), found.GetObject());
        EXPECT_NE(found.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
        EXPECT_EQ(found->ExistKey(marker, false), c.mSameSet);
        found->RemoveKey(marker);
    }
    // The other sets stay under their names; they are nobody's now.
    for (const char* name : {"dialog_runtime_renamed.prop", "dialog_runtime_other.prop"})
    {
        Handle<PropertySet> left(ResourceAddress(Symbol(name), ResourceAddress::eScheme_VHCache));
        if (left.GetObject() != nullptr)
            DiscardCachePropertySet(left);
    }
}
} // namespace
