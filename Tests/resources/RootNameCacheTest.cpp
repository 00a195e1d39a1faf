// The root remembers which location holds a bare name. Every change that can move a name (a
// folder's own create, delete, rename and refresh; mapping, unmapping, a priority change, enabling,
// disabling and deleting a location) must be seen by the very next lookup, with the same answer and
// precedence as asking every location in turn.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"

namespace
{
// Base (0) and patch (10) folders under "<Project>", a user folder mapped into the root above it.
class RootNameCacheTest : public ResourceTableTest
{
protected:
    void SetUp() override
    {
        ResourceTableTest::SetUp();
        WriteTextFile(mBase.mPath / "hero.scene", "base");
        WriteTextFile(mPatch.mPath / "hero.scene", "patch");
        WriteTextFile(mBase.mPath / "shared.scene", "base");
        WriteTextFile(mPatch.mPath / "shared.scene", "patch");
        mpBase = MountFolder("<cache base>/", mBase);
        mpPatch = MountFolder("<cache patch>/", mPatch);
        mpUser = MountFolder("<cache user>/", mUser);
        mpProject = std::make_unique<ResourceLogicalLocation>(Symbol("<Cache Project>"));
        ASSERT_TRUE(mpProject->AddChild(Symbol("Base"), 0, mpBase.Get()));
        ASSERT_TRUE(mpProject->AddChild(Symbol("Patch"), 10, mpPatch.Get()));
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Project"), 0, mpProject.get()));
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("User"), 10000, mpUser.Get()));
    }
    void TearDown() override
    {
        EraseAllRecords();
        GetRootLocation()->RemoveChild(Symbol("Project"), mpProject.get());
        GetRootLocation()->RemoveChild(Symbol("User"), mpUser.Get());
        GetRootLocation()->RemoveChild(Symbol("Extra"), mpExtra.Get());
        mpProject.reset();
        for (Ptr<ResourceConcreteLocation>* mount : {&mpBase, &mpPatch, &mpUser, &mpExtra})
            if (*mount)
                delete mount->Detach();
        ResourceTableTest::TearDown();
    }
    static Ptr<ResourceConcreteLocation> MountFolder(const char* name, const TempFolder& folder)
    {
        return ResourceConcreteLocation_Directory::Create(Symbol(name), String(folder.mPath.c_str()), false);
    }

    // Every root query about the name agrees with the location expected and with a walk through
    // every location that remembers nothing.
    static void ExpectHolder(const char* name, ResourceConcreteLocation* expected, const char* step)
    {
        const Symbol symbol(name);
        const Ptr<ResourceConcreteLocation> walked = GetRootLocation()->LocateResource(symbol);
        EXPECT_EQ(walked.Get(), expected) << step << ": " << name;
        EXPECT_EQ(ResourceFindLocation(symbol).Get(), expected) << step << ": " << name;
        EXPECT_EQ(ResourceExistsAnywhere(symbol), expected != nullptr) << step << ": " << name;
        EXPECT_EQ(ResolveRootResourceAddress(symbol),
                  expected != nullptr ? expected->GetAddress().CreateChild(symbol) : ResourceAddress::sEmpty)
            << step << ": " << name;
    }

    TempFolder mBase{"cache_base"};
    TempFolder mPatch{"cache_patch"};
    TempFolder mUser{"cache_user"};
    TempFolder mExtraFolder{"cache_extra"};
    Ptr<ResourceConcreteLocation> mpBase;
    Ptr<ResourceConcreteLocation> mpPatch;
    Ptr<ResourceConcreteLocation> mpUser;
    Ptr<ResourceConcreteLocation> mpExtra;
    std::unique_ptr<ResourceLogicalLocation> mpProject;
};

TEST_F(RootNameCacheTest, EveryChangeThatMovesANameIsSeenByTheNextLookup)
{
    struct Expectation
    {
        const char* name;
        std::function<ResourceConcreteLocation*()> holder;
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<Expectation> before;
        std::vector<Expectation> after;
    };
    auto base = [this] { return mpBase.Get(); };
    auto patch = [this] { return mpPatch.Get(); };
    auto user = [this] { return mpUser.Get(); };
    auto extra = [this] { return mpExtra.Get(); };
    auto none = []() -> ResourceConcreteLocation* { return nullptr; };
    const Step steps[] = {
        {"a folder deletes its file",
         [&] { ASSERT_TRUE(mpPatch->Delete(Symbol("hero.scene"))); },
         {{"hero.scene", patch}},
         {{"hero.scene", base}}},
        {"a folder creates a file",
         [&] { ASSERT_TRUE(mpBase->CreateResource(String("Fresh.scene"), ResourceOpenMode::ReadWrite)); },
         {{"fresh.scene", none}},
         {{"FRESH.scene", base}}},
        {"a folder renames a file",
         [&] { ASSERT_TRUE(mpBase->Rename(Symbol("fresh.scene"), String("moved.scene"))); },
         {{"fresh.scene", base}, {"moved.scene", none}},
         {{"fresh.scene", none}, {"moved.scene", base}}},
        {"a folder rereads what appeared on disk",
         [&] {
             WriteTextFile(mUser.mPath / "late.scene", "user");
             static_cast<ResourceConcreteLocation_Directory*>(mpUser.Get())->GetDirectory()->Refresh();
         },
         {{"late.scene", none}},
         {{"late.scene", user}}},
        {"a priority change puts base above patch",
         [&] {
             mpProject->RemoveChild(Symbol("Patch"), mpPatch.Get());
             ASSERT_TRUE(mpProject->AddChild(Symbol("Patch"), -1, mpPatch.Get()));
         },
         {{"shared.scene", patch}},
         {{"shared.scene", base}}},
        {"a folder mapped above everything",
         [&] {
             WriteTextFile(mExtraFolder.mPath / "shared.scene", "extra");
             mpExtra = MountFolder("<cache extra>/", mExtraFolder);
             ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Extra"), 20000, mpExtra.Get()));
         },
         {{"shared.scene", base}},
         {{"shared.scene", extra}}},
        {"the project disabled and enabled again",
         [&] {
             mpProject->Disable();
             mpProject->Enable();
         },
         {{"shared.scene", extra}, {"moved.scene", base}},
         {{"shared.scene", extra}, {"moved.scene", base}}},
        {"the folder unmapped",
         [&] { GetRootLocation()->RemoveChild(Symbol("Extra"), mpExtra.Get()); },
         {{"shared.scene", extra}},
         {{"shared.scene", base}}},
        {"the base location deleted",
         [&] {
             ResourceConcreteLocation* gone = mpBase.Detach();
             delete gone;
         },
         {{"moved.scene", base}, {"shared.scene", base}},
         {{"moved.scene", none}, {"shared.scene", patch}}},
    };
    for (const Step& step : steps)
    {
        // Asked twice before the change, so that the answers are remembered.
        for (int round = 0; round < 2; ++round)
            for (const Expectation& e : step.before)
                ExpectHolder(e.name, e.holder(), step.what);
        step.change();
        for (const Expectation& e : step.after)
            ExpectHolder(e.name, e.holder(), step.what);
    }
}

TEST_F(RootNameCacheTest, AKindThatDoesNotReportItsChangesIsAskedEveryTime)
{
    Ptr<HeldNamesLocation> held(new HeldNamesLocation("<cache held>"));
    ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Held"), 30000, held.Get()));
    ExpectHolder("hero.scene", mpPatch.Get(), "before holding");
    ExpectHolder("held.scene", nullptr, "before holding");
    held->Hold("hero.scene").Hold("held.scene");
    ExpectHolder("hero.scene", held.Get(), "after holding");
    ExpectHolder("held.scene", held.Get(), "after holding");
    held->mNames.clear();
    ExpectHolder("hero.scene", mpPatch.Get(), "after letting go");
    GetRootLocation()->RemoveChild(Symbol("Held"), held.Get());
    delete held.Detach();
    // Remembering resumes without it, and still follows a folder's changes.
    ExpectHolder("hero.scene", mpPatch.Get(), "unmapped");
    ASSERT_TRUE(mpPatch->Delete(Symbol("hero.scene")));
    ExpectHolder("hero.scene", mpBase.Get(), "unmapped");
}
} // namespace
