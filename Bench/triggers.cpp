// One frame of triggers: 50 triggers against 500 selectables of their scene (Trigger::UpdateAll:
// weak handles over both lists, the scene filter, the inside-set search and the oriented-box test
// with its sphere reject) beside a plain sphere-reject loop over the same pairs, walking the same
// list and nodes. Nothing moves, so after the first frame no callback runs. Times are per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/geometry/BoundingBox.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/logic/Trigger.h"
#include "scene/select/Selectable.h"

namespace
{
struct TriggerWorld
{
    std::unique_ptr<Scene> scene;
    std::vector<Agent*> triggerAgents;
};

Agent* AddTriggerBenchAgent(Scene& scene, const std::string& name, const Vector3& at, const Vector3& half)
{
    Scene::AgentInfo* info = scene.AddAgentInfo(name.c_str(), Handle<PropertySet>());
    Agent* agent = scene.CreateAgentFromInfo(info, false);
    agent->GetNode()->SetWorldPosition(at);
    Selectable* selectable = new Selectable();
    selectable->AttachToAgent(agent);
    selectable->mBoundingBox = BoundingBox(-half, half);
    agent->GetNode()->AddObjData(Symbol(), selectable);
    return agent;
}

// Triggers and movers scattered over a 100 x 100 floor, so that a few pairs overlap.
TriggerWorld& GetTriggerWorld()
{
    static TriggerWorld sWorld = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        TriggerWorld world;
        world.scene = std::make_unique<Scene>();
        world.scene->SetName("bench_triggers.scene");
        world.scene->mbActive = true;
        BenchRandom random(0x9E3779B97F4A7C15ull);
        const size_t triggers = BenchSize(50);
        const size_t movers = BenchSize(500) > triggers ? BenchSize(500) - triggers : 1;
        for (size_t i = 0; i < triggers; ++i)
        {
            const Vector3 at(random.Next(-50.0f, 50.0f), 0.0f, random.Next(-50.0f, 50.0f));
            Agent* agent = AddTriggerBenchAgent(*world.scene, "trigger_" + std::to_string(i), at,
                                                Vector3(random.Next(1.0f, 4.0f), 1.0f, random.Next(1.0f, 4.0f)));
            Trigger* trigger = new Trigger();
            trigger->AttachToAgent(agent);
            agent->GetNode()->AddObjData(Symbol(), trigger);
            world.triggerAgents.push_back(agent);
        }
        for (size_t i = 0; i < movers; ++i)
        {
            const Vector3 at(random.Next(-50.0f, 50.0f), 0.0f, random.Next(-50.0f, 50.0f));
            AddTriggerBenchAgent(*world.scene, "mover_" + std::to_string(i), at, Vector3(0.4f, 1.0f, 0.4f));
        }
        return world;
    }();
    return sWorld;
}

float BoxRadius(const BoundingBox& box)
{
    return std::fmax(box.mMin.Length(), box.mMax.Length());
}

void BM_Triggers_Engine(benchmark::State& state)
{
    GetTriggerWorld();
    Trigger::UpdateAll();
    for (auto _ : state)
        Trigger::UpdateAll();
}
BENCHMARK(BM_Triggers_Engine)->Unit(benchmark::kMicrosecond);

void BM_Triggers_SphereRejectLoop(benchmark::State& state)
{
    TriggerWorld& world = GetTriggerWorld();
    for (auto _ : state)
    {
        int near = 0;
        for (Agent* trigger : world.triggerAgents)
        {
            Node* triggerNode = trigger->GetNode();
            const Selectable* own = triggerNode->GetObjData<Selectable>(Symbol());
            const Vector3& at = triggerNode->GetGlobalTransform().mTrans;
            const float radius = BoxRadius(own->mBoundingBox);
            for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
            {
                Agent* other = s->GetAgent();
                if (s == own || !other || other->GetScene() != trigger->GetScene() || other->IsHidden())
                    continue;
                if ((at - other->GetNode()->GetGlobalTransform().mTrans).Length() < radius + BoxRadius(s->mBoundingBox))
                    ++near;
            }
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_Triggers_SphereRejectLoop)->Unit(benchmark::kMicrosecond);
} // namespace
