#pragma once

// Shared by the style idle tests: in-memory preferences the case fills, an agent in the active
// scene, idle animations (4 s, animating "Wave") and chores in the object cache, a palette class
// whose groups play them, the style module's set on request, and frames on an injected clock that
// run the controllers and the periodic objects.

#include <string>

#include <gtest/gtest.h>

#include "ChorePlaybackSupport.h"
#include "chore/ActingPaletteClass.h"
#include "chore/PaletteClassStatus.h"
#include "core/object/Periodic.h"
#include "language/LanguageTestSupport.h"
#include "properties/GlobalPrefs.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/HandleObjectInfo.h"

namespace styleidletest
{
inline Handle<PropertySet> StyleIdleTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("style_idle_test_prefs.prop");
    return sPrefs;
}

class StyleIdleTest : public choreplaytest::ChorePlaybackTest
{
protected:
    static constexpr float kIdleLength = 4.0f;

    void SetUp() override
    {
        choreplaytest::ChorePlaybackTest::SetUp();
        static int sStyleRun = 0;
        const std::string run = std::to_string(++sStyleRun);
        for (const char* idle : {"calm", "happy", "sad"})
        {
            const std::string name = std::string("style_") + idle + run + ".anm";
            AddAnimation(name, "Wave", kIdleLength);
            mIdles.push_back(name);
        }
        Prefs().ClearKeys(true);
        SetGlobalPrefsGetter(&StyleIdleTestPrefs);
        mAgent = AddAgent("Idler");
    }

    void TearDown() override
    {
        ActingPaletteClass::DeleteAllStatus();
        delete mpClass;
        mpClass = nullptr;
        SetGlobalPrefsGetter(nullptr);
        choreplaytest::ChorePlaybackTest::TearDown();
    }

    static PropertySet& Prefs() { return *StyleIdleTestPrefs().GetObject(); }

    AnimOrChore IdleAnimation(size_t index) const
    {
        AnimOrChore idle;
        idle.SetAnimation(Handle<Animation>(scenetest::LocatorAddress(mIdles[index].c_str())));
        return idle;
    }

    // A class whose default group plays idle 0; each further group plays the next idle.
    ActingPaletteClass& MakeClass(const char* name = "Calm")
    {
        mpClass = new ActingPaletteClass();
        mpClass->mName = name;
        mpClass->GetDefaultGroup()->mIdle = IdleAnimation(0);
        return *mpClass;
    }
    ActingPaletteGroup& AddGroup(const char* name, size_t idle, float overrideTime = -1.0f)
    {
        ActingPaletteGroup* group = mpClass->AddGroup(String(name));
        group->mIdle = IdleAnimation(idle);
        group->mIdleTransitionTimeOverride = overrideTime;
        return *group;
    }

    bool Request(int32_t kind, int32_t groupID, int32_t dialogID = -1)
    {
        return ActingPaletteClass::SetStatusPaletteClass(kind, mAgent, Handle<StyleGuide>(), mpClass, false, groupID,
                                                         dialogID);
    }
    bool StopSlot(int32_t kind)
    {
        return ActingPaletteClass::SetStatusPaletteClass(kind, mAgent, Handle<StyleGuide>(), nullptr, false, -1, -1);
    }
    ActingPaletteClass::PaletteClassStatus* Current(int32_t kind = 1) const
    {
        return ActingPaletteClass::FindStatus(kind, mAgent);
    }

    // Frames of the injected clock: the controllers, then the periodic objects (statuses, monitor).
    static void Frames(int count, float delta)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(delta);
            Periodic::UpdateAll();
        }
    }

    // The style module's set, made in memory for its handle and made a parent of the agents' class
    // set; returned for the case to fill. RemoveStyleModule frees it and clears the handles.
    PropertySet* InstallStyleModule()
    {
        if (!PointModulePropertyHandles())
            return nullptr;
        HandleObjectInfo* record = GetModulePropertyHandle(ModuleId::Style).GetHandleObjectInfo();
        if (record == nullptr)
            return nullptr;
        if (record->GetObject() == nullptr)
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
        mClass.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::Style), false, true, false, false);
        return static_cast<PropertySet*>(record->GetObject());
    }
    static void RemoveStyleModule()
    {
        HandleObjectInfo* record = GetModulePropertyHandle(ModuleId::Style).GetHandleObjectInfo();
        if (record != nullptr && record->GetObject() != nullptr)
        {
            void* set = record->GetObject();
            record->SetObject(nullptr);
            GetMetaClassDescription<PropertySet>()->Delete(set);
        }
        ClearModulePropertyHandles();
    }

    Agent* mAgent = nullptr;
    ActingPaletteClass* mpClass = nullptr;
    std::vector<std::string> mIdles;
};
} // namespace styleidletest
