#pragma once

// A test of the engine preferences: a global preferences set of the test's own, folders on disk
// mapped as the engine maps them, and every slot, value and cache of the preferences put back
// afterwards. The records of the files the test loaded go before its folders do.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "address/ResourceRootLocation.h"
#include "app/prefs/EnginePrefs.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/prefs/EnginePrefsTable.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/ResourceSetsReset.h"
#include "support/TestFolderLocation.h"

inline Handle<PropertySet>* gPrefsTestHandle = nullptr;
inline Handle<PropertySet> PrefsTestGlobalPrefs()
{
    return gPrefsTestHandle != nullptr ? *gPrefsTestHandle : Handle<PropertySet>();
}

class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetResourceSets();
        mHandle = mPrefs.GetHandle();
        gPrefsTestHandle = &mHandle;
        SetGlobalPrefsGetter(&PrefsTestGlobalPrefs);
    }
    void TearDown() override
    {
        PropertySet::ProcessModifiedSets();
        UnbindEnginePrefKeys(mPrefs);
        mPrefs.ClearParents(0);
        if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
            table->ForEach(&EraseRecordOfTestFile, this);
        SetGlobalPrefsGetter(nullptr);
        gPrefsTestHandle = nullptr;
        GetEnginePrefsHooks() = EnginePrefsHooks();
        ResetEnginePrefValues();
        StopEnginePrefs();
        for (Ptr<ResourceConcreteLocation>& folder : mFolders)
            folder = nullptr;
        ResetResourceSets();
    }

    static int32_t EraseRecordOfTestFile(HandleObjectInfo* pRecord, void* pTest)
    {
        for (const std::string& name : static_cast<PrefsTest*>(pTest)->mFileNames)
            if (pRecord->GetName() == Symbol(name.c_str()))
            {
                pRecord->Unload();
                return HandleObjectInfoTable::eWalk_EraseContinue;
            }
        return HandleObjectInfoTable::eWalk_Continue;
    }

    // A folder of the test as a concrete location of that name.
    Ptr<ResourceConcreteLocation> MakeFolder(const char* locationName, const char* folderName)
    {
        const std::filesystem::path path = mFolder.mPath / folderName;
        std::filesystem::create_directories(path);
        Ptr<ResourceConcreteLocation> folder = ResourceConcreteLocation_Directory::Create(
            Symbol(locationName), String((path.string() + "/").c_str()), false);
        EXPECT_TRUE(folder);
        mFolders.push_back(folder);
        return folder;
    }

    // A property file written into a location with the engine's writer; its record is erased at the end.
    void WriteFile(const Ptr<ResourceConcreteLocation>& location, const char* name, PropertySet& set)
    {
        mFileNames.push_back(name);
        ASSERT_TRUE(WritePrefsFile(location, String(name), set)) << name;
    }
    void ForgetRecordAtEnd(const char* name) { mFileNames.push_back(name); }

    template <class T>
    static const T* Value(PropertySet& set, const char* key)
    {
        return set.GetKeyValue<T>(Symbol(key));
    }

    TempFolder mFolder{"prefs"};
    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
    std::vector<Ptr<ResourceConcreteLocation>> mFolders;
    std::vector<std::string> mFileNames{"prefs.prop", "project.prop", "project_general.prop",
                                        "project_gamewindow.prop"};
};
