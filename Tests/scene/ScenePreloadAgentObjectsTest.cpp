// The objects of a scene's agents asked to preload what they refer to (as a scene opens or is
// added).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/agent/Node.h"

using scenetest::SceneHolder;

namespace
{
std::vector<float> gPreloadPriorities;

struct PreloadingObject
{
    int32_t mId = 0;
};
struct PlainObject
{
    int32_t mId = 0;
};

int32_t RecordPreload(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    gPreloadPriorities.push_back(static_cast<MetaOperationPreloadReferences*>(pUserData)->mPriority);
    return eMetaOp_Succeed;
}

void GivePreloadingObjectsTheirOperation()
{
    static MetaOperationDescription sOperation{eMetaOpId_PreloadReferences, &RecordPreload, nullptr};
    MetaClassDescription* type = GetMetaClassDescription<PreloadingObject>();
    if (type->GetOperation(eMetaOpId_PreloadReferences) == nullptr)
        type->AddOperation(&sOperation);
}

class ScenePreloadAgentObjectsTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        GivePreloadingObjectsTheirOperation();
        gPreloadPriorities.clear();
    }
};

// Each row: whether the scene is preloadable, and per agent of the scene how many objects of each
// kind it owns (an agent with -1 preloading objects has an info but was never created).
TEST_F(ScenePreloadAgentObjectsTest, OnlyObjectsOfCreatedAgentsWithAnOperationAreAsked)
{
    struct AgentRow
    {
        int32_t preloading;
        int32_t plain;
    };
    struct Case
    {
        const char* name;
        bool bPreloadable;
        std::vector<AgentRow> agents;
        size_t expectedCalls;
    };
    const Case cases[] = {
        {"one object of each kind", true, {{1, 1}}, 1},
        {"several agents", true, {{2, 0}, {0, 3}, {1, 1}}, 3},
        {"not preloadable", false, {{2, 1}}, 0},
        {"an info without an agent", true, {{-1, 0}, {1, 0}}, 1},
        {"no agents", true, {}, 0},
    };
    int32_t sceneNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sceneName = "preload_objects" + std::to_string(++sceneNumber) + ".scene";
        Scene* scene = mScenes.Make(sceneName.c_str());
        scene->mbPreloadReferences = c.bPreloadable;
        int32_t agentNumber = 0;
        for (const AgentRow& row : c.agents)
        {
            const std::string agentName = sceneName + "_agent" + std::to_string(++agentNumber);
            if (row.preloading < 0)
            {
                scene->AddAgentInfo(agentName.c_str(), Handle<PropertySet>());
                continue;
            }
            Agent* agent = SceneHolder::AddAgent(scene, agentName.c_str());
            ASSERT_NE(agent, nullptr);
            for (int32_t i = 0; i < row.preloading; ++i)
                agent->GetNode()->AddObjData(Symbol(("p" + std::to_string(i)).c_str()), new PreloadingObject{i});
            for (int32_t i = 0; i < row.plain; ++i)
                agent->GetNode()->AddObjData(Symbol(("q" + std::to_string(i)).c_str()), new PlainObject{i});
        }
        gPreloadPriorities.clear();
        scene->PreloadAgentObjects();
        EXPECT_EQ(gPreloadPriorities, std::vector<float>(c.expectedCalls, 1.0f));
    }
}
} // namespace
