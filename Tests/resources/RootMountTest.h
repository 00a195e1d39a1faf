#pragma once

// The root with folders mounted the way a game mounts them, for the tests of bare-name lookups.

#include <gtest/gtest.h>

#include <memory>

#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"

// Two game-data folders mounted under "<Project>" (patch at 10, base at 0), "<Project>" and a user
// folder mapped into the root; everything unmapped and deleted afterwards.
class RootMountTest : public ResourceTableTest
{
protected:
    void SetUp() override
    {
        ResourceTableTest::SetUp();
        WriteTextFile(mBase.mPath / "Hero.scene", "base");
        WriteTextFile(mBase.mPath / "only_base.scene", "base");
        WriteTextFile(mPatch.mPath / "HERO.SCENE", "patch");
        WriteTextFile(mUser.mPath / "prefs.prop", "user");
        mpBase = Mount("<base>/", mBase);
        mpPatch = Mount("<patch>/", mPatch);
        mpUser = Mount("<User>/", mUser);
        mpProject = std::make_unique<ResourceLogicalLocation>(Symbol("<Project>"));
        ASSERT_TRUE(mpProject->AddChild(Symbol("Base"), 0, mpBase.Get()));
        ASSERT_TRUE(mpProject->AddChild(Symbol("Patch"), 10, mpPatch.Get()));
        Root()->AddChild(Symbol("Project"), 0, mpProject.get());
        Root()->AddChild(Symbol("User"), 10000, mpUser.Get());
    }
    void TearDown() override
    {
        EraseAllRecords();
        Root()->RemoveChild(Symbol("Project"), mpProject.get());
        Root()->RemoveChild(Symbol("User"), mpUser.Get());
        mpProject.reset();
        for (Ptr<ResourceConcreteLocation>* mount : {&mpBase, &mpPatch, &mpUser})
            delete mount->Detach();
        ResourceTableTest::TearDown();
    }
    static Ptr<ResourceLogicalLocation> Root() { return GetRootLocation(); }
    static Ptr<ResourceConcreteLocation> Mount(const char* name, const TempFolder& folder)
    {
        return ResourceConcreteLocation_Directory::Create(Symbol(name), String(folder.mPath.c_str()), false);
    }

    TempFolder mBase{"root_base"};
    TempFolder mPatch{"root_patch"};
    TempFolder mUser{"root_user"};
    Ptr<ResourceConcreteLocation> mpBase;
    Ptr<ResourceConcreteLocation> mpPatch;
    Ptr<ResourceConcreteLocation> mpUser;
    std::unique_ptr<ResourceLogicalLocation> mpProject;
};
