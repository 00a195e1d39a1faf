// The root remembers which location holds a bare name. Every change that can move a name (a
// folder's own create, delete, rename and refresh; mapping, unmapping, a priority change, enabling,
// disabling and deleting a location) must be seen by the very next lookup, with the same answer and
// precedence as asking every location in turn.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RootMountTest.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"

namespace
{
// The game-like mounts (hero.scene in patch and base, patch above), and one more folder a step may
// map above everything.
class RootNameCacheTest : public RootMountTest
{
protected:
    void TearDown() override
    {
        if (mpExtra)
        {
            Root()->RemoveChild(Symbol("Extra"), mpExtra.Get());
            delete mpExtra.Detach();
        }
        RootMountTest::TearDown();
    }

    // Every root query about the name agrees with the location expected and with a walk through
    // every location that remembers nothing.
    static void ExpectHolder(const char* name, ResourceConcreteLocation* expected, const char* step)
    {
        const Symbol symbol(name);
        const Ptr<ResourceConcreteLocation> walked = Root()->LocateResource(symbol);
        EXPECT_EQ(walked.Get(), expected) << step << ": " << name;
        EXPECT_EQ(ResourceFindLocation(symbol).Get(), expected) << step << ": " << name;
        EXPECT_EQ(ResourceExistsAnywhere(symbol), expected != nullptr) << step << ": " << name;
        EXPECT_EQ(ResolveRootResourceAddress(symbol),
                  expected != nullptr ? expected->GetAddress().CreateChild(symbol) : ResourceAddress::sEmpty)
            << step << ": " << name;
    }

    TempFolder mExtraFolder{"cache_extra"};
    Ptr<ResourceConcreteLocation> mpExtra;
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
        {"a priority change puts patch below base",
         [&] {
             mpProject->RemoveChild(Symbol("Patch"), mpPatch.Get());
             ASSERT_TRUE(mpProject->AddChild(Symbol("Patch"), -1, mpPatch.Get()));
         },
         {{"hero.scene", patch}},
         {{"hero.scene", base}}},
        {"a folder mapped above everything",
         [&] {
             WriteTextFile(mExtraFolder.mPath / "hero.scene", "extra");
             mpExtra = Mount("<cache extra>/", mExtraFolder);
             ASSERT_TRUE(Root()->AddChild(Symbol("Extra"), 20000, mpExtra.Get()));
         },
         {{"hero.scene", base}},
         {{"hero.scene", extra}}},
        {"the project disabled and enabled again",
         [&] {
             mpProject->Disable();
             mpProject->Enable();
         },
         {{"hero.scene", extra}, {"only_base.scene", base}},
         {{"hero.scene", extra}, {"only_base.scene", base}}},
        {"the folder unmapped",
         [&] { Root()->RemoveChild(Symbol("Extra"), mpExtra.Get()); },
         {{"hero.scene", extra}},
         {{"hero.scene", base}}},
        {"a folder deletes its file",
         [&] { ASSERT_TRUE(mpBase->Delete(Symbol("hero.scene"))); },
         {{"hero.scene", base}},
         {{"hero.scene", patch}}},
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
        {"the base location deleted",
         [&] {
             ResourceConcreteLocation* gone = mpBase.Detach();
             delete gone;
         },
         {{"moved.scene", base}, {"only_base.scene", base}},
         {{"moved.scene", none}, {"only_base.scene", none}}},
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

TEST_F(RootNameCacheTest, AnswersStayRightWhileManyNewNamesFillTheMemory)
{
    ExpectHolder("hero.scene", mpPatch.Get(), "first asked");
    ExpectHolder("only_base.scene", mpBase.Get(), "first asked");
    // More names than the memory keeps, each asked once (as making records of new names does):
    // the memory starts over along the way and every answer stays the tree's own.
    for (int i = 0; i < 150000; ++i)
    {
        const Symbol unknown(String::Format("unknown_%d.scene", i).c_str());
        if (ResourceFindLocation(unknown) != nullptr)
        {
            ADD_FAILURE() << "a name no location holds was found: " << i;
            break;
        }
        if (i % 20000 == 0)
            ExpectHolder("hero.scene", mpPatch.Get(), "while filling");
    }
    ExpectHolder("hero.scene", mpPatch.Get(), "after filling");
    ExpectHolder("only_base.scene", mpBase.Get(), "after filling");
    ASSERT_TRUE(mpPatch->Delete(Symbol("hero.scene")));
    ExpectHolder("hero.scene", mpBase.Get(), "after a change");
}

TEST_F(RootNameCacheTest, AKindThatDoesNotReportItsChangesIsAskedEveryTime)
{
    Ptr<HeldNamesLocation> held(new HeldNamesLocation("<cache held>"));
    ASSERT_TRUE(Root()->AddChild(Symbol("Held"), 30000, held.Get()));
    ExpectHolder("hero.scene", mpPatch.Get(), "before holding");
    ExpectHolder("held.scene", nullptr, "before holding");
    held->Hold("hero.scene").Hold("held.scene");
    ExpectHolder("hero.scene", held.Get(), "after holding");
    ExpectHolder("held.scene", held.Get(), "after holding");
    held->mNames.clear();
    ExpectHolder("hero.scene", mpPatch.Get(), "after letting go");
    Root()->RemoveChild(Symbol("Held"), held.Get());
    delete held.Detach();
    // Remembering resumes without it, and still follows a folder's changes.
    ExpectHolder("hero.scene", mpPatch.Get(), "unmapped");
    ASSERT_TRUE(mpPatch->Delete(Symbol("hero.scene")));
    ExpectHolder("hero.scene", mpBase.Get(), "unmapped");
}
} // namespace
