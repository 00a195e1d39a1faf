#pragma once

// Shared by the idle tests: idle chores (4 s, no agents) in the object cache, in-memory preferences
// whose parent may hold slot defaults, and frames on an injected clock that run the controllers'
// clocks and the periodic objects (the idle manager among them).

#include <string>

#include <gtest/gtest.h>

#include "ChorePlaybackSupport.h"
#include "chore/IdleManager.h"
#include "core/object/Periodic.h"
#include "language/LanguageTestSupport.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

namespace idletest
{
// The record the written file left in the handle table goes with its folder.
inline int32_t EraseProjectIdleRecord(HandleObjectInfo* pRecord, void*)
{
    if (pRecord->GetName() != Symbol(IdleManager::kProjectIdlePropsName))
        return HandleObjectInfoTable::eWalk_Continue;
    pRecord->Unload();
    return HandleObjectInfoTable::eWalk_EraseContinue;
}

inline Handle<PropertySet> IdleTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("idle_manager_test_prefs.prop");
    return sPrefs;
}

// Preferences whose parent (the project file) holds the slot defaults a test sets; idle chores A,
// B and C.
class IdleTest : public choreplaytest::ChorePlaybackTest
{
protected:
    static constexpr float kStep = 0.1f;

    void SetUp() override
    {
        choreplaytest::ChorePlaybackTest::SetUp();
        static int sIdleRun = 0;
        const std::string run = std::to_string(++sIdleRun);
        mNameA = "idle_a" + run + ".chore";
        mNameB = "idle_b" + run + ".chore";
        mNameC = "idle_c" + run + ".chore";
        for (const std::string& name : {mNameA, mNameB, mNameC})
            AddChore(name, 4.0f);
        mProject = MakeCachedPropertySet("idle_manager_test_project.prop");
        IdleTestPrefs().GetObject()->ClearKeys(false);
        IdleTestPrefs().GetObject()->ClearParents(0);
        ASSERT_TRUE(IdleTestPrefs().GetObject()->AddParent(mProject, false, true, false, false));
        SetGlobalPrefsGetter(&IdleTestPrefs);
    }

    void TearDown() override
    {
        IdleManager::Get().RemoveAllIdleGroups();
        SetGlobalPrefsGetter(nullptr);
        IdleTestPrefs().GetObject()->ClearParents(0);
        choreplaytest::ChorePlaybackTest::TearDown();
    }

    static Handle<Chore> ChoreHandle(const std::string& name)
    {
        return Handle<Chore>(scenetest::LocatorAddress(name.c_str()));
    }
    Handle<Chore> A() const { return ChoreHandle(mNameA); }
    Handle<Chore> B() const { return ChoreHandle(mNameB); }
    Handle<Chore> C() const { return ChoreHandle(mNameC); }

    // The slot's defaults in the project file.
    IdleSlotDefaults& SetSlotDefaults(int32_t slot, const IdleSlotDefaults& defaults)
    {
        const Symbol key(IdleSlotDefaultsKey(slot).c_str());
        mProject.GetObject()->SetKeyValue(key, defaults);
        return *mProject.GetObject()->GetKeyValue<IdleSlotDefaults>(key);
    }

    // Writes the project's idle file with CreateProjectIdleProps into a folder and reads it back as
    // the preferences' parent.
    void UseWrittenProjectFile()
    {
        TempFolder temp("idle project");
        {
            // A location name of its own each time: a location lives on by its name.
            static int sFolders = 0;
            const std::string name = "<idle project " + std::to_string(++sFolders) + ">/";
            Ptr<ResourceConcreteLocation> folder = ResourceConcreteLocation_Directory::Create(
                Symbol(name.c_str()), String((temp.mPath.string() + "/").c_str()), false);
            ASSERT_TRUE(folder);
            ASSERT_TRUE(IdleManager::CreateProjectIdleProps(folder));
            mProject.GetObject()->ClearKeys(false);
            ASSERT_TRUE(ReadPrefsFile(folder, String(IdleManager::kProjectIdlePropsName), *mProject.GetObject()));
        }
        if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
            table->ForEach(&EraseProjectIdleRecord, nullptr);
    }

    // Frames of the injected clock: the controllers, then the periodic objects.
    static void Frames(int count, float delta = kStep)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(delta);
            Periodic::UpdateAll();
        }
    }

    // The controller playing the named chore among the instance's places (null when none).
    static bool Holds(const DCArray<Ptr<PlaybackController>>& list, const std::string& name)
    {
        for (int32_t i = 0; i < list.GetSize(); ++i)
            if (list[i] && list[i]->mName == Symbol(name.c_str()))
                return true;
        return false;
    }

    static bool Fading(const PlaybackController* controller)
    {
        return controller->mFlags.Test(PlaybackController::eController_Fading);
    }

    std::string mNameA;
    std::string mNameB;
    std::string mNameC;
    Handle<PropertySet> mProject;
};
} // namespace idletest
