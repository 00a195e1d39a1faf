#pragma once

// Shared by the save/load manager's tests: a user folder mounted as "<User>/", bundles made there,
// runtime property sets with keys, patch sets with flags, and a platform that counts the save
// notifications. Everything made is gone when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OverlayRequestRecorder.h"
#include "address/ResourceRootLocation.h"
#include "core/thread/VHPlatform.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "save/SaveLoadManager.h"
#include "scene/RuntimePropertySets.h"
#include "support/BundleEntryBytes.h"
#include "support/TestFolderLocation.h"

namespace savetest
{
class CountingPlatform : public VHPlatform
{
public:
    void OnSaveBegin() override { ++mBegins; }
    void OnSaveEnd() override { ++mEnds; }
    int32_t mBegins = 0;
    int32_t mEnds = 0;
};

class SaveLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Locations are found by name: "<User>/" is the same folder for every test of the program.
        const std::string folder = UserFolder().mPath.string() + "/";
        mpUser = ResourceConcreteLocation_Directory::Create(Symbol("<User>/"), String(folder.c_str()), false);
        ASSERT_TRUE(mpUser);
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("save tests"), ++TestFolderLocation::sPriority,
                                                Ptr<ResourceLogicalLocation>(mpUser.Get())));
        mpPrevious = VHPlatform::Get();
        VHPlatform::Set(&mPlatform);
        SaveLoadManager::Initialize();
        ClearRecordedOverlayRequests();
    }

    void TearDown() override
    {
        SaveLoadManager::SetSaveFinishedCallback(String());
        SaveLoadManager::ClearRuntimeProperties(true);
        SaveBundleState::Get().Reset();
        SaveLoadManager::Initialize();
        mBundles.clear();
        for (Handle<PropertySet>& set : mSets)
            DiscardCachePropertySet(set);
        mSets.clear();
        ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<ResourceBundle>());
        VHPlatform::Set(mpPrevious);
        GetRootLocation()->RemoveChild(Symbol("save tests"), Ptr<ResourceLogicalLocation>(mpUser.Get()));
        mpUser = nullptr;
        // Only the sets made here go: restarting the locations would leave the cache's records of
        // saves pointing at addresses that went with them.
        for (ResourcePatchSet* set : mPatchSets)
        {
            set->Disable(true);
            delete set;
        }
        mPatchSets.clear();
    }

    static TempFolder& UserFolder()
    {
        static TempFolder sFolder("saves");
        return sFolder;
    }

    // A new, empty bundle in the user folder, registered in the object cache.
    HandleBase NewBundle(const char* fileName)
    {
        auto* bundle = new ResourceBundle();
        bundle->mName = fileName;
        HandleBase handle = ObjCacheMgr::Get()->AddObject(mpUser->GetAddress().CreateChild(Symbol(fileName)), bundle,
                                                          GetMetaClassDescription<ResourceBundle>());
        mBundles.push_back(handle);
        return handle;
    }

    static ResourceBundle* BundleOf(const HandleBase& handle)
    {
        return static_cast<ResourceBundle*>(handle.GetObject());
    }

    // The bundle's "default.save", or null.
    static SaveGame* RecordOf(const HandleBase& bundle)
    {
        ResourceBundle* target = BundleOf(bundle);
        return target != nullptr ? static_cast<SaveGame*>(target->FindResource(Symbol("default.save")).GetObject())
                                 : nullptr;
    }

    // The bytes of a stored entry; empty when it has none.
    static std::string EntryBytes(const HandleBase& bundle, const char* name)
    {
        ResourceBundle* source = BundleOf(bundle);
        return source != nullptr ? BundleEntryBytes(*source, name) : std::string();
    }

    // A runtime property set of the name with one integer key (none when `key` is null).
    PropertySet* RuntimeSet(const char* name, const char* key = nullptr, int32_t value = 0)
    {
        Handle<PropertySet> set = GetOrCreateCachePropertySet(Symbol(name));
        mSets.push_back(set);
        if (key != nullptr)
            set->SetKeyValue(Symbol(key), value);
        return set.GetObject();
    }

    // A patch set with the flags, enabled when they say so.
    ResourcePatchSet* PatchSet(const char* name, uint32_t flags)
    {
        auto* set = new ResourcePatchSet();
        mPatchSets.push_back(set);
        set->SetName(Symbol(name));
        if ((flags & ResourcePatchSet::eFlag_Enabled) != 0)
            set->Enable(false, true);
        set->GetFlags() |= flags;
        return set;
    }

    static std::string PathOf(const char* fileName) { return (UserFolder().mPath / fileName).string(); }

    Ptr<ResourceConcreteLocation> mpUser;
    CountingPlatform mPlatform;
    VHPlatform* mpPrevious = nullptr;
    std::vector<HandleBase> mBundles;
    std::vector<Handle<PropertySet>> mSets;
    std::vector<ResourcePatchSet*> mPatchSets;
};
} // namespace savetest
