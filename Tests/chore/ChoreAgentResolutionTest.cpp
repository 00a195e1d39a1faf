// Which scene agent plays each agent of a chore: one remap hop, "__skip", the bottom scene's own
// agent for ".scene" names, the audio interface agents named after the bottom scene, the global
// remap as the fallback of an empty per-play one; and the chore camera layer of a scene's own
// agent.

#include "ChorePlaybackSupport.h"

#include "scene/SceneInstData.h"

namespace choreplaytest
{
namespace
{
class ChoreAgentResolutionTest : public ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        mForest = mScenes.Make("adv_forest.scene");
        mForest->mbActive = true;
        mForest->InsertIntoOpenScenes();
        for (const char* name : {"adv_forest.scene", "B", "C", "__Skip", "audio_musicInterface_forest",
                                 "audio_music_interface_adv_forest"})
            ASSERT_NE(scenetest::SceneHolder::AddAgent(mForest, name, mClass), nullptr) << name;
    }

    void TearDown() override
    {
        ClearChoreAgentRemap();
        mForest->RemoveFromOpenScenes();
        ChorePlaybackTest::TearDown();
    }

    // The scene agent that plays each chore agent ("" for none), in the chore's order.
    std::vector<std::string> Resolve(Chore& chore, const Map<String, String>* remap)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> inst;
        chore.CreateInstance(inst, mForest, 0, remap, controller);
        std::vector<std::string> agents;
        for (int32_t i = 0; i < chore.GetNumAgents(); ++i)
        {
            const ChoreAgentInst* agentInst = inst->FindAgentInstByName(Symbol(chore.GetAgent(i)->mAgentName.c_str()));
            agents.push_back(agentInst != nullptr && agentInst->GetAgent() != nullptr
                                 ? agentInst->GetAgent()->GetName().c_str()
                                 : "");
        }
        return agents;
    }

    Scene* mForest = nullptr;
};

Map<String, String> RemapOf(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Map<String, String> remap;
    for (const auto& [from, to] : pairs)
        remap[String(from)] = String(to);
    return remap;
}
} // namespace

TEST_F(ChoreAgentResolutionTest, EachChoreAgentFindsItsSceneAgent)
{
    struct Case
    {
        const char* mChoreAgent;
        const char* mSceneAgent;
    };
    const std::vector<Case> cases = {
        {"A", "B"}, // one hop: A to B, not on to C
        {"__skip", ""},
        {"Skipped", ""}, // remapped to "__skip"
        {"__SKIP", "__Skip"},
        {"__skipx", ""}, // looked up, and no agent has the name
        {"other.scene", "adv_forest.scene"},
        {"audio_musicInterface_x", "audio_musicInterface_forest"},
        {"audio_music_interface_x", "audio_music_interface_adv_forest"},
        {"Nobody", ""},
    };
    const Map<String, String> remap = RemapOf({{"A", "B"}, {"B", "C"}, {"Skipped", "__skip"}});
    int run = 0;
    for (const Case& c : cases)
    {
        // A chore each: chore agents are told apart by Symbol, in any letter case.
        Chore* chore = AddChore("car_resolve" + std::to_string(++run) + ".chore", 1.0f);
        chore->AddAgent(String(c.mChoreAgent));
        EXPECT_EQ(Resolve(*chore, &remap), (std::vector<std::string>{c.mSceneAgent})) << c.mChoreAgent;
    }
}

TEST_F(ChoreAgentResolutionTest, AnEmptyPerPlayRemapFallsBackToTheGlobalOne)
{
    Chore* chore = AddChore("car_global.chore", 1.0f);
    chore->AddAgent(String("A"));
    SetChoreAgentRemap(RemapOf({{"A", "C"}}));
    const Map<String, String> empty;
    const Map<String, String> other = RemapOf({{"X", "B"}});
    EXPECT_EQ(Resolve(*chore, nullptr), (std::vector<std::string>{"C"}));
    EXPECT_EQ(Resolve(*chore, &empty), (std::vector<std::string>{"C"}));
    // A non-empty one replaces it entirely: A keeps its name, which no agent has.
    EXPECT_EQ(Resolve(*chore, &other), (std::vector<std::string>{""}));
}

TEST_F(ChoreAgentResolutionTest, AnAgentOfTheChoresOwnPlaysWithoutASceneAgent)
{
    Chore* chore = AddChore("car_own.chore", 1.0f);
    chore->GetAgent(chore->AddAgent(String("Nobody")))->SetChoreAgentFlag(true);
    Ptr<PlaybackController> controller(PlaybackController::New());
    Ptr<ChoreInst> inst;
    chore->CreateInstance(inst, mForest, 0, nullptr, controller);
    ASSERT_EQ(inst->GetAgentInsts().GetCount(), 1);
    EXPECT_EQ(inst->GetAgentInsts().GetHead()->GetAgent(), nullptr);
}

TEST_F(ChoreAgentResolutionTest, TheChoreCameraLayerOfASceneAgent)
{
    Agent* sceneAgent = mForest->GetSceneAgent();
    ASSERT_NE(sceneAgent, nullptr);
    SetupSceneModule(sceneAgent);
    auto countLayers = [this](const char* name) {
        int count = 0;
        for (CameraLayer* layer = mForest->GetCameraLayers().GetHead(); layer != nullptr;
             layer = LinkedList<CameraLayer>::Next(layer))
            count += layer->mName == String(name) ? 1 : 0;
        return count;
    };
    struct Case
    {
        bool mLegacy;
        const char* mLayer;
        int mWhileBoth;
        int mAfterFirst;
    };
    const bool legacyBefore = Scene::IsLegacyChoreCameraLayers();
    int run = 0;
    for (const Case& c : {Case{false, "Chore", 1, 1}, Case{true, "car_layer2.chore", 2, 1}})
    {
        Scene::SetLegacyChoreCameraLayers(c.mLegacy);
        Chore* chore = AddChore("car_layer" + std::to_string(++run) + ".chore", 1.0f);
        chore->AddAgent(String("adv_forest.scene"));
        Ptr<PlaybackController> first = Play(*chore);
        Ptr<PlaybackController> second = Play(*chore);
        EXPECT_EQ(countLayers(c.mLayer), c.mWhileBoth) << c.mLayer;
        first->Stop();
        first->Complete();
        EXPECT_EQ(countLayers(c.mLayer), c.mAfterFirst) << c.mLayer;
        second->Stop();
        second->Complete();
        EXPECT_EQ(countLayers(c.mLayer), 0) << c.mLayer;
    }
    Scene::SetLegacyChoreCameraLayers(legacyBefore);
}
} // namespace choreplaytest
