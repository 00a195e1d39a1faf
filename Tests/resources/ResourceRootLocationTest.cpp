// The root "<>": folders mounted under logical locations mapped into it by priority, bare names
// found in any case, the root's collectors, the default location, and a restart that leaves no
// location behind.

#include <gtest/gtest.h>

#include <memory>

#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "RootMountTest.h"
#include "address/ResourceRootLocation.h"
#include "resources/HandleBase.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/ResourceLocationsStartUp.h"

namespace fs = std::filesystem;

namespace
{
TEST_F(RootMountTest, BareNamesResolveByPriorityInAnyCase)
{
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->mName, Symbol(kRootLocationName));
    EXPECT_EQ(ResourceFindLocation(Symbol("hero.scene")).Get(), mpPatch.Get());
    EXPECT_EQ(ResourceFindLocation(Symbol("Only_Base.SCENE")).Get(), mpBase.Get());
    EXPECT_EQ(ResourceFindLocation(Symbol("PREFS.prop")).Get(), mpUser.Get());
    EXPECT_EQ(ResourceFindLocation(Symbol("missing.scene")).Get(), nullptr);
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("only_base.scene")));
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("missing.scene")));
    EXPECT_EQ(ResolveRootResourceAddress(Symbol("hero.scene")),
              mpPatch->GetAddress().CreateChild(Symbol("hero.scene")));
    EXPECT_EQ(ResolveRootResourceAddress(Symbol("missing.scene")), ResourceAddress::sEmpty);
}

TEST_F(RootMountTest, CollectorsSeeEveryNameOnceFromItsWinner)
{
    ResourceFileNameSet files;
    ResourceNameSet names;
    ResourceLocationMap locations;
    ResourceAddressMap addresses;
    EXPECT_TRUE(GetRootResourceNames(files));
    EXPECT_TRUE(GetRootResourceNameSymbols(names));
    EXPECT_TRUE(GetRootResourceLocations(locations));
    EXPECT_TRUE(GetRootResourceAddresses(addresses));
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(locations[Symbol("hero.scene")].Get(), mpPatch.Get());
    EXPECT_EQ(locations[Symbol("prefs.prop")].Get(), mpUser.Get());
    EXPECT_EQ(addresses[Symbol("only_base.scene")], mpBase->GetAddress().CreateChild(Symbol("only_base.scene")));
    // File names keep their stored case; both spellings of the hero are stored texts.
    EXPECT_EQ(files.count(String("HERO.SCENE")), 1u);
    EXPECT_EQ(files.count(String("Hero.scene")), 1u);

    const String pattern("*.prop");
    ResourceNameSet props;
    EXPECT_TRUE(GetRootResourceNameSymbols(props, &pattern));
    EXPECT_EQ(props.size(), 1u);
}

TEST_F(RootMountTest, HandlesLoadThroughTheMountedFolders)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("HERO.scene"), SceneType());
    ASSERT_NE(handle.GetObject(), nullptr);
    EXPECT_TRUE(handle.GetLocationAddress() == mpPatch->GetAddress());
    handle.Clear();
}

TEST_F(RootMountTest, DefaultLocationIsForgottenWithItsLocation)
{
    SetDefaultLocation(mpUser);
    EXPECT_EQ(GetDefaultLocation().Get(), mpUser.Get());
    EXPECT_EQ(mpUser->GetRefCount(), 1); // no reference held for the default
    auto temporary = std::make_unique<HeldNamesLocation>("<short-lived default>");
    SetDefaultLocation(temporary.get());
    temporary.reset();
    EXPECT_EQ(GetDefaultLocation().Get(), nullptr);
}

TEST(ResourceLocationsRestart, StopLeavesNoLocationOrFolderBehind)
{
    TempFolder folder("restart");
    Ptr<ResourceConcreteLocation> mount =
        ResourceConcreteLocation_Directory::Create(Symbol("<restart mount>/"), String(folder.mPath.c_str()), false);
    ASSERT_TRUE(mount);
    const ResourceAddress address = mount->GetAddress();
    auto logical = new ResourceLogicalLocation(Symbol("<restart logical>"));
    ASSERT_TRUE(logical->AddChild(Symbol("s"), 0, mount.Get()));
    GetRootLocation()->AddChild(Symbol("s"), 0, logical);
    mount.Detach(); // ShutdownAll deletes every location whatever its counts

    StopResourceLocations();
    EXPECT_FALSE(GetRootLocation());
    ResourceNameSet logicalNames;
    ResourceNameSet concreteNames;
    ResourceLogicalLocation::GetAllNames(logicalNames);
    ResourceConcreteLocation::GetAllNames(concreteNames);
    EXPECT_TRUE(logicalNames.empty());
    EXPECT_TRUE(concreteNames.empty());
    EXPECT_FALSE(ResourceDirectory::FindByAddress(address));
    EXPECT_FALSE(ResourceFindLocation(Symbol("anything")));

    ASSERT_TRUE(StartResourceLocations());
    EXPECT_TRUE(GetRootLocation());
    EXPECT_FALSE(ResourceLogicalLocation::Find(Symbol("<restart logical>")));
}
} // namespace
