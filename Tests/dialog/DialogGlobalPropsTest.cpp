// The legacy dialogs' global property set and their runtime state set.

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "dialog/DialogGlobalProps.h"
#include "resources/HandleObjectInfo.h"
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
} // namespace
