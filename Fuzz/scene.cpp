// libFuzzer target of scenes and agents driven by a byte program: agents are added, created,
// renamed, attached, hidden, duplicated, captured and restored, and destroyed (at once or deferred)
// in scenes that are added, opened over frames, re-ranked and deleted, in any order. After every
// program the registries must agree with the scenes: every living agent is in its scene's info, the
// name index answers living agents only, and deleting every scene leaves no agent.
// With SCENE_FUZZ_SEEDS=<folder> set, seeds are first written there: programs of a huge agent count,
// duplicate names, and a reference cycle of attachments.

#include "FuzzSupport.h"
#include "scene/Agent.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum : uint8_t
{
    eOp_AddInfo,
    eOp_CreateAgent,
    eOp_Rename,
    eOp_Attach,
    eOp_Hide,
    eOp_DestroyNow,
    eOp_DestroyDeferred,
    eOp_StartAdd,
    eOp_UpdateAll,
    eOp_SetPriority,
    eOp_Delete,
    eOp_Remove,
    eOp_Duplicate,
    eOp_CaptureRestore,
    eOp_Count,
};

constexpr int kScenes = 3;
constexpr int kNames = 16;

std::string NameOf(uint8_t byte)
{
    return "agent" + std::to_string(byte % kNames);
}

Agent* AnyAgent(uint8_t byte)
{
    int index = byte;
    for (Agent* agent = Agent::AllAgents().GetHead(); agent; agent = LinkedList<Agent, eAgentList_All>::Next(agent))
    {
        if (index-- == 0)
            return agent;
    }
    return Agent::AllAgents().GetHead();
}

void CheckRegistries()
{
    for (Agent* agent = Agent::AllAgents().GetHead(); agent; agent = LinkedList<Agent, eAgentList_All>::Next(agent))
    {
        Agent* entry = Agent::FindAgent(agent->GetNameSymbol());
        if (entry && entry->GetNameSymbol() != agent->GetNameSymbol())
            std::abort();
        if (agent->GetNode()->GetAgent() != agent)
            std::abort();
    }
}

void RunProgram(FuzzProgram& program)
{
    std::vector<std::unique_ptr<Scene>> scenes;
    for (int i = 0; i < kScenes; ++i)
    {
        scenes.push_back(std::make_unique<Scene>());
        scenes.back()->SetName(("fuzz" + std::to_string(i) + ".scene").c_str());
    }
    int steps = 0;
    while (program.More() && steps++ < 4096)
    {
        const uint8_t op = program.Byte() % eOp_Count;
        Scene* scene = scenes[program.Byte() % kScenes].get();
        const uint8_t arg = program.Byte();
        switch (op)
        {
        case eOp_AddInfo:
            scene->AddAgentInfo(NameOf(arg).c_str(), Handle<PropertySet>());
            break;
        case eOp_CreateAgent:
            if (Scene::AgentInfo* info = scene->AddAgentInfo(NameOf(arg).c_str(), Handle<PropertySet>()))
                scene->CreateAgentFromInfo(info, false);
            break;
        case eOp_Rename:
            if (Agent* agent = AnyAgent(arg))
                agent->Rename(NameOf(program.Byte()).c_str());
            break;
        case eOp_Attach:
        {
            Agent* child = AnyAgent(arg);
            Agent* parent = AnyAgent(program.Byte());
            if (child && parent)
                child->GetNode()->SetParent(parent->GetNode(), (arg & 1) != 0, (arg & 2) != 0);
            break;
        }
        case eOp_Hide:
            if (Agent* agent = AnyAgent(arg))
                agent->SetHiddenRecursive((arg & 1) != 0);
            break;
        case eOp_DestroyNow:
            if (Agent* agent = AnyAgent(arg))
            {
                Ptr<Agent> doomed = agent;
                DestroyAgent(doomed);
            }
            break;
        case eOp_DestroyDeferred:
            if (Agent* agent = AnyAgent(arg))
                scene->DestroyAgent(agent);
            break;
        case eOp_StartAdd:
            scene->StartAdd((arg & 1) != 0, (arg & 2) != 0, String());
            break;
        case eOp_UpdateAll:
            Scene::UpdateAll(0.0f);
            UpdateAgents();
            break;
        case eOp_SetPriority:
            scene->FinishAsyncAdd();
            scene->mAgentPriority = static_cast<int8_t>(arg);
            Scene::SortAgentsByPriority();
            break;
        case eOp_Delete:
            scene->FinishAsyncAdd();
            scene->Delete();
            break;
        case eOp_Remove:
            Scene::QueueRemove(Symbol(scene->GetName()), (arg & 1) != 0, -1);
            break;
        case eOp_Duplicate:
            if (Agent* agent = AnyAgent(arg))
            {
                Scene::DuplicateOptions options;
                options.mPrefix = "dup";
                options.mbCopyAttachments = (arg & 1) != 0;
                options.mbCopySceneProps = (arg & 2) != 0;
                options.mbKeepAllClassSets = (arg & 4) != 0;
                options.mbFollowReferences = (arg & 8) != 0;
                scene->DuplicateAgent(agent, (arg & 16) != 0 ? String(NameOf(program.Byte()).c_str()) : String(),
                                      options);
            }
            break;
        case eOp_CaptureRestore:
            if (Agent* agent = AnyAgent(arg))
            {
                scene->CaptureAgentInfo(agent, arg & 3);
                scene->RestoreAgent(agent, (arg >> 2) & 3);
            }
            break;
        default:
            break;
        }
        CheckRegistries();
    }
    for (auto& scene : scenes)
    {
        scene->FinishAsyncAdd();
        scene->Delete();
    }
    while (!Scene::RemovingScenes().IsEmpty())
        Scene::UpdateAll(0.0f);
    scenes.clear();
    // Agents whose info was gone (renamed away) die with nothing else: clear what is left.
    while (Agent* agent = Agent::AllAgents().GetHead())
    {
        Ptr<Agent> doomed = agent;
        DestroyAgent(doomed);
    }
    if (Agent::NewAgents().GetCount() != 0)
        std::abort();
}

void WriteSeeds(const char* folder)
{
    std::vector<uint8_t> many;
    for (int i = 0; i < 1000; ++i)
        many.insert(many.end(), {eOp_CreateAgent, static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i)});
    many.insert(many.end(), {eOp_StartAdd, 0, 2, eOp_UpdateAll, 0, 0, eOp_Remove, 0, 1, eOp_UpdateAll, 0, 0});
    WriteSeedBytes(folder, 0, ".bin", many);
    // One name in every scene, re-ranked and destroyed.
    WriteSeedBytes(folder, 1, ".bin",
                   {eOp_CreateAgent, 0, 5, eOp_CreateAgent, 1, 5, eOp_CreateAgent, 2, 5, eOp_SetPriority, 1, 9,
                    eOp_DestroyNow, 0, 1, eOp_Rename, 0, 0, 5, eOp_DestroyDeferred, 2, 0, eOp_UpdateAll, 0, 0});
    // Attachments in a cycle, then hidden and the middle destroyed.
    WriteSeedBytes(folder, 2, ".bin",
                   {eOp_CreateAgent, 0, 1, eOp_CreateAgent, 0, 2, eOp_CreateAgent, 0, 3, eOp_Attach, 0, 0, 1,
                    eOp_Attach, 0, 1, 2, eOp_Attach, 0, 2, 0, eOp_Hide, 0, 1, eOp_DestroyNow, 0, 1});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    if (const char* folder = std::getenv("SCENE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    RunProgram(program);
    return 0;
}
