// The type support of the style idle module: copies of a Style, and the style idle manager's maps as
// containers (element names, removal, stored elements, equivalence).

#include "StyleIdleTestSupport.h"
#include "chore/Style.h"
#include "chore/StyleIdleContainers.h"
#include "meta/MetaOperations.h"

namespace
{
using ControllerMap = StyleIdleManager::ControllerMap;

TEST(StyleTypeSupportTest, ACopiedStyleOwnsItsManagerAndHoldsTheControllersOnceMore)
{
    Style style;
    Ptr<PlaybackController> chore(PlaybackController::New());
    KeyframedValue<String> idleKey;
    idleKey.mName = Symbol("Style Idle2");
    ASSERT_TRUE(style.AddAnimationValue(chore.Get(), &idleKey));
    const int32_t before = chore->GetRefCount();
    MetaClassDescription* d = GetMetaClassDescription<Style>();
    void* copy = d->New();
    ASSERT_NE(copy, nullptr);
    d->Destroy(copy);
    d->CopyConstruct(copy, &style);
    auto* copied = static_cast<Style*>(copy);
    EXPECT_EQ(copied->GetIdleManager().mpStyle, copied);
    EXPECT_EQ(style.GetIdleManager().mpStyle, &style);
    EXPECT_EQ(copied->GetIdleController(2), chore.Get());
    EXPECT_EQ(chore->GetRefCount(), before + 1);
    d->Delete(copy);
    style.RemoveController(chore.Get());
    EXPECT_EQ(chore->GetRefCount(), before - 1);
    PlaybackController::FlushDeleted();
}

TEST(StyleTypeSupportTest, TheControllerMapNamesRemovesAndStoresElementsAsAContainer)
{
    ControllerMap map;
    Ptr<PlaybackController> a(PlaybackController::New());
    Ptr<PlaybackController> b(PlaybackController::New());
    map[Symbol("Style Guide")] = a;
    map[Symbol("Style Guide2")] = b;
    EXPECT_EQ(map.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_TRUE(map.GetElementName(2).empty());
    for (const int32_t index : {-1, 2})
    {
        map.RemoveElement(index);
        EXPECT_EQ(map.size(), 2u) << index;
    }
    // A key stored without a value holds null and drops the old controller's reference.
    const int32_t held = a->GetRefCount();
    const Symbol key("Style Guide");
    map.SetElement(0, &key, nullptr, nullptr);
    EXPECT_FALSE(map[key]);
    EXPECT_EQ(a->GetRefCount(), held - 1);

    MetaClassDescription* d = GetMetaClassDescription<ControllerMap>();
    ControllerMap shorter;
    MetaOperationEquivalence record{true, &shorter};
    PerformMetaOperation(&map, d, nullptr, eMetaOpId_Equivalence, nullptr, &record);
    EXPECT_FALSE(record.mbEqual);
    ControllerMap empty;
    MetaOperationEquivalence same{false, &empty};
    PerformMetaOperation(&shorter, d, nullptr, eMetaOpId_Equivalence, nullptr, &same);
    EXPECT_TRUE(same.mbEqual);
    map.clear();
    PlaybackController::FlushDeleted();
}

TEST(StyleTypeSupportTest, TheOutgoingAndTransitionsMapsAreDescribedContainers)
{
    for (MetaClassDescription* d : {GetMetaClassDescription<StyleIdleManager::OutgoingMap>(),
                                    GetMetaClassDescription<StyleIdleManager::TransitionsMap>()})
    {
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_Container, 0u);
    }
    StyleIdleManager::TransitionsMap transitions;
    StyleIdleTransitionsResInst instance;
    transitions[Symbol("Style Guide")] = &instance;
    EXPECT_EQ(transitions.GetElementName(1), String());
    transitions.RemoveElement(0);
    EXPECT_TRUE(transitions.empty());
}
} // namespace
