// The idle manager and its groups: groups and slots made, found and removed by name and number, the
// per-frame removal of silent groups, stopping a dialog context's slots, the project's idle file and
// the container descriptions.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IdleTestSupport.h"
#include "chore/ChoreStartUp.h"
#include "chore/IdleContainers.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"

namespace idletest
{
namespace
{
class IdleManagerTest : public IdleTest
{
};

TEST_F(IdleManagerTest, GroupsAreMadeFoundAndRemovedByName)
{
    IdleManager& manager = IdleManager::Get();
    const Symbol name("idle group one");
    EXPECT_EQ(manager.FindIdleGroup(name), nullptr);
    EXPECT_EQ(manager.GetIdleGroup(name, false), nullptr);
    EXPECT_EQ(manager.FindIdleGroup(name), nullptr);
    IdleGroup* group = manager.GetIdleGroup(name, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(manager.GetIdleGroup(name, true), group);
    EXPECT_EQ(manager.GetIdleGroup(name, false), group);
    EXPECT_EQ(manager.FindIdleGroup(name), group);
    EXPECT_EQ(manager.CreateIdleGroup(name), nullptr);
    EXPECT_EQ(manager.GetIdleGroups().size(), 1u);

    IdleGroup* other = manager.CreateIdleGroup(Symbol("idle group two"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, group);
    EXPECT_TRUE(manager.RemoveIdleGroup(name));
    EXPECT_FALSE(manager.RemoveIdleGroup(name));
    EXPECT_EQ(manager.FindIdleGroup(name), nullptr);
    manager.RemoveAllIdleGroups();
    EXPECT_TRUE(manager.GetIdleGroups().empty());
}

TEST_F(IdleManagerTest, InstancesAreMadeFoundAndRemovedBySlot)
{
    IdleGroup group;
    EXPECT_EQ(group.FindInstance(3), nullptr);
    IdleInstance* three = group.GetInstance(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetSlot(), 3);
    EXPECT_EQ(group.GetInstance(3), three);
    EXPECT_EQ(group.FindInstance(3), three);
    EXPECT_EQ(group.CreateInstance(3), nullptr);
    IdleInstance* one = group.CreateInstance(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetSlot(), 1);
    std::vector<int> slots;
    for (const auto& entry : group.GetInstances())
        slots.push_back(entry.first);
    EXPECT_EQ(slots, (std::vector<int>{1, 3}));
    EXPECT_TRUE(group.RemoveInstance(3));
    EXPECT_FALSE(group.RemoveInstance(3));
    EXPECT_EQ(group.FindInstance(3), nullptr);
    group.RemoveAllInstances();
    EXPECT_TRUE(group.GetInstances().empty());
}

// Removing a group deletes its slots, which stop and kill their idles.
TEST_F(IdleManagerTest, RemovingAGroupKillsItsIdles)
{
    IdleGroup* group = IdleManager::Get().GetIdleGroup(Symbol("idle doomed"), true);
    group->GetInstance(2)->Play(A(), 2, 0.0f);
    group->GetInstance(3)->Play(B(), 3, 1.0f);
    Ptr<PlaybackController> a(group->GetInstance(2)->GetCurrentController());
    Ptr<PlaybackController> b = group->GetInstance(3)->GetFadingInControllers()[0];
    EXPECT_EQ(group->CountActiveInstances(), 2);
    EXPECT_TRUE(IdleManager::Get().RemoveIdleGroup(Symbol("idle doomed")));
    for (const Ptr<PlaybackController>& controller : {a, b})
    {
        EXPECT_FALSE(controller->IsPlaying());
        EXPECT_TRUE(controller->GetFadeDoneCallbacks().IsEmpty());
    }
}

// The frame removes every group without an active slot, and only those; with no groups it does
// nothing.
TEST_F(IdleManagerTest, UpdateRemovesSilentGroups)
{
    IdleManager& manager = IdleManager::Get();
    manager.Update();
    EXPECT_TRUE(manager.GetIdleGroups().empty());

    const Symbol playing("idle playing");
    const Symbol failed("idle failed");
    const Symbol empty("idle empty");
    manager.GetIdleGroup(playing, true)->GetInstance(2)->Play(A(), 1, -1.0f);
    manager.GetIdleGroup(failed, true)->GetInstance(2)->Play(ChoreHandle("idle_nowhere.chore"), 1, -1.0f);
    manager.GetIdleGroup(empty, true);
    manager.GetIdleGroup(playing, false)->GetInstance(4); // a silent slot beside a playing one
    EXPECT_EQ(manager.GetIdleGroups().size(), 3u);

    Frames(1); // the manager is a periodic object of the frame
    EXPECT_NE(manager.FindIdleGroup(playing), nullptr);
    EXPECT_EQ(manager.FindIdleGroup(failed), nullptr);
    EXPECT_EQ(manager.FindIdleGroup(empty), nullptr);
    EXPECT_EQ(manager.FindIdleGroup(playing)->CountActiveInstances(), 1);
}

// The dialog manager's stop: every slot of the context's group fades out with its own out
// transition; the group lives until the last fade-out ends and goes in the next frame.
TEST_F(IdleManagerTest, StoppedDialogContextGroupGoesAfterItsLastFadeOut)
{
    IdleManager& manager = IdleManager::Get();
    const Symbol name = DialogContextIdleGroupName(42);
    EXPECT_EQ(name, Symbol("DlgContext42"));
    EXPECT_EQ(DialogContextIdleGroupName(-1), Symbol("DlgContext-1"));
    IdleGroup* group = manager.GetIdleGroup(name, true);
    IdleInstance* shortOut = group->GetInstance(2);
    IdleInstance* longOut = group->GetInstance(5);
    shortOut->mOverrides.mTransitionOutDefault = {0.2f, 3, 0};
    longOut->mOverrides.mTransitionOutDefault = {0.6f, 4, 0};
    shortOut->Play(A(), 2, 0.0f);
    longOut->Play(B(), 2, 0.0f);
    Frames(1);

    manager.FindIdleGroup(name)->StopAllInstances(1, -1.0f);
    ASSERT_EQ(shortOut->GetFadingOutControllers().GetSize(), 1);
    ASSERT_EQ(longOut->GetFadingOutControllers().GetSize(), 1);
    EXPECT_EQ(shortOut->GetFadingOutControllers()[0]->mFadeDuration, 0.2f);
    EXPECT_EQ(shortOut->GetFadingOutControllers()[0]->mFadeMode, 0);
    EXPECT_EQ(longOut->GetFadingOutControllers()[0]->mFadeDuration, 0.6f);
    EXPECT_EQ(longOut->GetFadingOutControllers()[0]->mFadeMode, 1);

    Frames(3);
    EXPECT_FALSE(shortOut->IsActive());
    EXPECT_TRUE(longOut->IsActive());
    EXPECT_EQ(manager.FindIdleGroup(name), group);
    // The controllers' steps alone, until the last fade-out has ended: the group waits for the
    // manager's next update.
    for (int frame = 0; frame < 10 && longOut->IsActive(); ++frame)
        Frame(kStep);
    EXPECT_FALSE(longOut->IsActive());
    EXPECT_EQ(manager.FindIdleGroup(name), group);
    manager.Update();
    EXPECT_EQ(manager.FindIdleGroup(name), nullptr);
}

std::vector<Symbol>& IdleEndOrder()
{
    static std::vector<Symbol> order;
    return order;
}

void RecordIdleEnd(PlaybackController* controller)
{
    IdleEndOrder().push_back(controller->mName);
}

// Stopping a group's slots runs in ascending slot order, whatever the order they were made in.
TEST_F(IdleManagerTest, StopAllInstancesRunsInAscendingSlotOrder)
{
    IdleGroup group;
    const std::pair<int32_t, Handle<Chore>> plays[] = {{9, C()}, {2, A()}, {5, B()}};
    for (const auto& [slot, idle] : plays)
    {
        IdleInstance* instance = group.GetInstance(slot);
        instance->Play(idle, 2, 0.0f);
        instance->GetCurrentController()->GetEndCallbacks().AddCallback(new FunctionImpl(&RecordIdleEnd));
    }
    IdleEndOrder().clear();
    group.StopAllInstances(2, 1.0f);
    EXPECT_EQ(IdleEndOrder(),
              (std::vector<Symbol>{Symbol(mNameA.c_str()), Symbol(mNameB.c_str()), Symbol(mNameC.c_str())}));
    EXPECT_EQ(group.CountActiveInstances(), 0);
}

TEST_F(IdleManagerTest, ProjectIdleFileHoldsEverySlotAtTheProjectPriority)
{
    UseWrittenProjectFile();
    PropertySet& written = *mProject.GetObject();
    EXPECT_EQ(written.GetNumKeys(true), 11);
    struct SlotRow
    {
        int32_t slot;
        const char* name;
    };
    const SlotRow rows[] = {{1, "Background Slot"}, {2, "Idle Slot 1"}, {7, "Idle Slot 6"}, {11, "Idle Slot 10"}};
    for (const SlotRow& row : rows)
    {
        SCOPED_TRACE(row.slot);
        const IdleSlotDefaults* defaults =
            written.GetKeyValue<IdleSlotDefaults>(Symbol(IdleSlotDefaultsKey(row.slot).c_str()));
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults->mBasePriority, -998);
        EXPECT_EQ(defaults->mSlotFriendlyName, Symbol(row.name));
        for (const IdleTransitionSettings* t :
             {&defaults->mTransitionInDefault, &defaults->mTransitionDefault, &defaults->mTransitionOutDefault})
        {
            EXPECT_EQ(t->mTransitionTime, 0.25f);
            EXPECT_EQ(t->mTransitionStyle, 4);
        }
        EXPECT_EQ(IdleInstance(row.slot).ResolveBasePriority(), -998);
    }
    EXPECT_FALSE(IdleManager::CreateProjectIdleProps(Ptr<ResourceConcreteLocation>()));
}

// The idles row of the start-up table stops every idle still playing when the engine shuts down,
// before the controllers' own rows go.
TEST_F(IdleManagerTest, TheIdlesRowStopKillsEveryIdleStillPlaying)
{
    const EngineStartUpRow* idles = nullptr;
    for (const EngineStartUpRow& row : kChoreStartUpRows)
        if (std::string(row.name) == "idles")
            idles = &row;
    ASSERT_NE(idles, nullptr);
    ASSERT_NE(idles->stop, nullptr);

    IdleManager& manager = IdleManager::Get();
    manager.GetIdleGroup(Symbol("idle stopped one"), true)->GetInstance(1)->Play(A(), 2, 0.0f);
    manager.GetIdleGroup(Symbol("idle stopped two"), true)->GetInstance(3)->Play(B(), 3, 1.0f);
    Ptr<PlaybackController> current(
        manager.FindIdleGroup(Symbol("idle stopped one"))->GetInstance(1)->GetCurrentController());
    Ptr<PlaybackController> fading =
        manager.FindIdleGroup(Symbol("idle stopped two"))->GetInstance(3)->GetFadingInControllers()[0];
    ASSERT_TRUE(current && fading);
    idles->stop();
    EXPECT_TRUE(manager.GetIdleGroups().empty());
    for (const Ptr<PlaybackController>& controller : {current, fading})
    {
        EXPECT_FALSE(controller->IsPlaying());
        EXPECT_TRUE(controller->GetFadeDoneCallbacks().IsEmpty());
    }
}

TEST_F(IdleManagerTest, ContainersAreDescribed)
{
    struct ContainerRow
    {
        MetaClassDescription* description;
        const char* name;
        const char* members;
    };
    const ContainerRow rows[] = {
        {GetMetaClassDescription<Map<Symbol, Ptr<IdleGroup>, std::less<Symbol>>>(),
         "Map<Symbol,Ptr<IdleGroup>,less<Symbol>>", "Baseclass_ContainerInterface;"},
        {GetMetaClassDescription<Map<int, Ptr<IdleInstance>, std::less<int>>>(), "Map<int,Ptr<IdleInstance>,less<int>>",
         "Baseclass_ContainerInterface;"},
        {GetMetaClassDescription<DCArray<Ptr<PlaybackController>>>(), "DCArray<Ptr<PlaybackController>>",
         "Baseclass_ContainerInterface;mSize;mCapacity;"},
    };
    for (const ContainerRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.description, nullptr);
        EXPECT_EQ(std::string(row.description->GetName().c_str()), row.name);
        EXPECT_EQ(FindMetaClassDescription(Symbol(row.name)), row.description);
        std::string members;
        for (MetaMemberDescription* m = row.description->mpFirstMember; m != nullptr; m = m->mpNextMember)
            members += std::string(m->mpName) + ";";
        EXPECT_EQ(members, row.members);
    }
}
} // namespace
} // namespace idletest
