// The footstep module of sound events: one event per foot that touches down, at that foot, from the
// selected bank's event of the ground material (or its default event), with the module's current
// heights and volume. A running sound system takes the plays (its audio thread: "Threaded").

#include "FootstepsTestSupport.h"

#include "properties/PropertySet.h"
#include "scene/agent/AgentModules.h"

namespace
{
class Footsteps2ModuleThreadedTest : public footsteptest::FootstepsFixture
{
protected:
    Footsteps2* SetUpModule(std::initializer_list<const char*> feet = {"foot_l", "foot_r"})
    {
        EXPECT_TRUE(AddModule(*mAgent->GetAgentProps(), ModuleId::Footsteps2));
        DCArray<Symbol> names;
        for (const char* foot : feet)
            names.Push(Symbol(foot));
        mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::Footsteps2FootNodes, names);
        SetupAllAgentModules(mAgent);
        return Footsteps2::FindForAgent(mAgent);
    }
    size_t Frame(Footsteps2& footsteps, const std::vector<float>& heights)
    {
        const size_t before = Played().size();
        SetFootHeights(heights);
        footsteps.Update();
        return Played().size() - before;
    }
    static SoundEventName<0> Event(const char* guid)
    {
        SoundEventName<0> name;
        name.mEventGuid = Symbol(guid);
        return name;
    }
    static Footsteps2::FootstepBank Bank(const char* defaultEvent, int32_t material = 0, const char* event = nullptr)
    {
        Footsteps2::FootstepBank bank;
        bank.mEventName = Event(defaultEvent);
        if (event != nullptr)
        {
            SoundFootsteps::EnumMaterial key;
            key.mVal = material;
            bank.mMaterialMap[key] = Event(event);
        }
        return bank;
    }
    // One lift and one touch-down of the left foot; the name of the event played, empty for none.
    Symbol StepAt(Footsteps2& footsteps, const Vector3& position)
    {
        mAgent->GetNode()->SetWorldPosition(position);
        Frame(footsteps, {0.08f, 0.06f});
        const size_t before = Played().size();
        Frame(footsteps, {0.04f, 0.06f});
        return Played().size() > before ? Played().back().mName : Symbol();
    }
};
} // namespace

TEST_F(Footsteps2ModuleThreadedTest, BothFeetDownPlayTwoEventsAtTheFeet)
{
    Footsteps2* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    ASSERT_EQ(footsteps->GetMonitors().size(), 2u);
    SetKey(PropertyKeys::Footsteps2DefaultFootstepBank, Bank("{fs2-default}"));
    EXPECT_EQ(Frame(*footsteps, {0.08f, 0.08f}), 0u);
    ASSERT_EQ(Frame(*footsteps, {0.01f, 0.02f}), 2u);
    const std::vector<footsteptest::PlayedSound> played = Played();
    ASSERT_EQ(played.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i].mName, Symbol("{fs2-default}"));
        EXPECT_EQ(played[i].mKind, SoundReference::eKind_EventData);
        EXPECT_TRUE(played[i].mbPositionGiven);
        EXPECT_FALSE(played[i].mb3D);
        EXPECT_EQ(played[i].mContribution, 1.0f);
        EXPECT_EQ(played[i].mBus, Symbol());
        const Vector3 foot = mFeet[i]->GetGlobalPosition();
        EXPECT_EQ(played[i].mPosition.x, foot.x);
        EXPECT_EQ(played[i].mPosition.y, foot.y);
        EXPECT_EQ(played[i].mPosition.z, foot.z);
    }
    EXPECT_NE(played[0].mPosition.x, played[1].mPosition.x);
}

TEST_F(Footsteps2ModuleThreadedTest, TheMaterialPicksTheBanksEventOrItsDefaultEvent)
{
    Footsteps2* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::Footsteps2DefaultFootstepBank, Bank("{fs2-plain}"));
    Map<Symbol, Footsteps2::FootstepBank> banks;
    banks[Symbol("boots")] = Bank("{fs2-boots}", kGrass, "{fs2-boots-grass}");
    SetKey(PropertyKeys::Footsteps2FootstepBanks, banks);
    const Vector3 grass(3.5f, 0.0f, 0.5f), plain(0.5f, 0.0f, 0.5f);
    const struct
    {
        const char* what;
        const char* bank;
        Vector3 position;
        Symbol expected;
    } cases[] = {
        {"grass without a grass entry: the default bank's event", "", grass, Symbol("{fs2-plain}")},
        {"the selected bank's grass event", "boots", grass, Symbol("{fs2-boots-grass}")},
        {"the selected bank's default event", "boots", plain, Symbol("{fs2-boots}")},
        {"a missing bank: the default bank", "sandals", grass, Symbol("{fs2-plain}")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetKey(PropertyKeys::Footsteps2SelectedFootstepBank, Symbol(c.bank));
        EXPECT_EQ(StepAt(*footsteps, c.position), c.expected);
    }
    // An empty event name is silent.
    SetKey(PropertyKeys::Footsteps2SelectedFootstepBank, Symbol());
    SetKey(PropertyKeys::Footsteps2DefaultFootstepBank, Footsteps2::FootstepBank());
    EXPECT_EQ(StepAt(*footsteps, plain), Symbol());
}

TEST_F(Footsteps2ModuleThreadedTest, TheMonitorsReadTheModulesCurrentHeights)
{
    Footsteps2* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::Footsteps2DefaultFootstepBank, Bank("{fs2-heights}"));
    SetKey(PropertyKeys::Footsteps2Volume, 0.5f);
    EXPECT_EQ(Frame(*footsteps, {0.08f, 0.06f}), 0u);
    SetKey(PropertyKeys::Footsteps2MinHeight, 0.07f);
    EXPECT_EQ(Frame(*footsteps, {0.065f, 0.06f}), 1u);
    EXPECT_EQ(Played().back().mContribution, 0.5f);
}

TEST_F(Footsteps2ModuleThreadedTest, FootNodesTheAgentLacksNeverPlay)
{
    Footsteps2* footsteps = SetUpModule({"no_foot", "nor_this"});
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::Footsteps2DefaultFootstepBank, Bank("{fs2-none}"));
    EXPECT_TRUE(footsteps->GetMonitors().empty());
    Frame(*footsteps, {0.08f, 0.08f});
    Frame(*footsteps, {0.0f, 0.0f});
    EXPECT_TRUE(Played().empty());
}

TEST_F(Footsteps2ModuleThreadedTest, TheTypeMakesNoModuleAndTheFileHoldsEveryKey)
{
    MetaClassDescription* type = GetMetaClassDescription<Footsteps2>();
    ASSERT_NE(type->mpVTable, nullptr);
    ASSERT_NE(type->mpVTable->mpNew, nullptr);
    EXPECT_EQ(type->mpVTable->mpNew(), nullptr);
    EXPECT_EQ(mAgent->GetNode()->GetOrCreateObjData<Footsteps2>(Symbol()), nullptr);

    PropertySet module;
    Footsteps2::WriteModuleDefaults(module);
    EXPECT_EQ(module.GetKeyMap().size(), 7u);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::Footsteps2MinHeight), 0.05f);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::Footsteps2MaxHeight), 0.075f);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::Footsteps2Volume), 1.0f);
    EXPECT_NE(module.GetKeyValue<Symbol>(PropertyKeys::Footsteps2SelectedFootstepBank), nullptr);
    EXPECT_NE(module.GetKeyValue<DCArray<Symbol>>(PropertyKeys::Footsteps2FootNodes), nullptr);
    const Footsteps2::FootstepBank* bank =
        module.GetKeyValue<Footsteps2::FootstepBank>(PropertyKeys::Footsteps2DefaultFootstepBank);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->mEventName.IsEmpty());
    EXPECT_TRUE(bank->mMaterialMap.empty());
    EXPECT_NE((module.GetKeyValue<Map<Symbol, Footsteps2::FootstepBank>>(PropertyKeys::Footsteps2FootstepBanks)),
              nullptr);
}
