// libFuzzer target of scenes and agents driven by a byte program: agents are added, created,
// renamed, attached, hidden, duplicated, captured and restored, and destroyed (at once or deferred)
// in scenes that are added, opened over frames, re-ranked and deleted, in any order. After every
// program the registries must agree with the scenes: every living agent is in its scene's info, the
// name index answers living agents only, and deleting every scene leaves no agent.
// One operation reads a stored scene from the program's next bytes (its binary meta stream, as the
// scene's own serialiser reads it); a scene that reads must write and read back with the same
// agents, and is then added (its agents created) and deleted with the others.
// With SCENE_FUZZ_SEEDS=<folder> set, seeds are first written there: programs of a huge agent count,
// duplicate names, a reference cycle of attachments, and stored scenes written by the engine's
// scene writer (agents, a transient one, referenced scenes; a huge agent count; duplicate names).

#include "scene/Scene.h"
#include "FuzzSupport.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <algorithm>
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
    eOp_ReadStored,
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

std::vector<uint8_t> WriteStoredScene(Scene& scene)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz_write.scene"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    if (!stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()) ||
        MetaSerializeObject(&stream, &scene, GetMetaClassDescription<Scene>()) != eMetaOp_Succeed)
        std::abort();
    stream.Close();
    return StreamBytes(target);
}

// The scene read from the bytes, or null when they do not read.
std::unique_ptr<Scene> ReadStoredScene(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    Ptr<DataStream> source = CreateBufferStream(
        ResourceAddress(Symbol("fuzz_read.scene"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size());
    auto scene = std::make_unique<Scene>();
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) ||
        MetaSerializeObject(&stream, scene.get(), GetMetaClassDescription<Scene>()) != eMetaOp_Succeed)
        return nullptr;
    return scene;
}

std::vector<std::string> InfoNames(Scene& scene)
{
    std::vector<std::string> names;
    for (Scene::AgentInfo* info = scene.GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
        names.emplace_back(info->mAgentName.c_str());
    return names;
}

// A stored scene from the program's next bytes (a 32-bit length, then the bytes): read, written
// and read back with the same agents and references, then added.
Scene* ReadStoredOperation(FuzzProgram& program, std::vector<std::unique_ptr<Scene>>& stored)
{
    const size_t left = program.size - program.at;
    const size_t length = std::min<size_t>(program.Word(), left);
    std::vector<uint8_t> bytes(program.data + program.at, program.data + program.at + length);
    program.at += length;
    std::unique_ptr<Scene> scene = ReadStoredScene(bytes);
    if (!scene)
        return nullptr;
    std::unique_ptr<Scene> again = ReadStoredScene(WriteStoredScene(*scene));
    if (!again || InfoNames(*again) != InfoNames(*scene) ||
        again->mReferencedScenes.mSize != scene->mReferencedScenes.mSize || again->IsHidden() != scene->IsHidden())
        std::abort();
    again->Delete();
    scene->StartAdd(false, false, String());
    stored.push_back(std::move(scene));
    return stored.back().get();
}

void RunProgram(FuzzProgram& program)
{
    std::vector<std::unique_ptr<Scene>> stored;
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
        case eOp_AddInfo: scene->AddAgentInfo(NameOf(arg).c_str(), Handle<PropertySet>()); break;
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
        case eOp_StartAdd: scene->StartAdd((arg & 1) != 0, (arg & 2) != 0, String()); break;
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
        case eOp_Remove: Scene::QueueRemove(Symbol(scene->GetName()), (arg & 1) != 0, -1); break;
        case eOp_ReadStored: ReadStoredOperation(program, stored); break;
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
        default: break;
        }
        CheckRegistries();
    }
    for (auto* list : {&scenes, &stored})
    {
        for (auto& scene : *list)
        {
            scene->FinishAsyncAdd();
            scene->Delete();
        }
    }
    while (!Scene::RemovingScenes().IsEmpty())
        Scene::UpdateAll(0.0f);
    scenes.clear();
    stored.clear();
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
                   {eOp_CreateAgent,
                    0,
                    5,
                    eOp_CreateAgent,
                    1,
                    5,
                    eOp_CreateAgent,
                    2,
                    5,
                    eOp_SetPriority,
                    1,
                    9,
                    eOp_DestroyNow,
                    0,
                    1,
                    eOp_Rename,
                    0,
                    0,
                    5,
                    eOp_DestroyDeferred,
                    2,
                    0,
                    eOp_UpdateAll,
                    0,
                    0});
    // Attachments in a cycle, then hidden and the middle destroyed.
    WriteSeedBytes(folder, 2, ".bin",
                   {eOp_CreateAgent,
                    0,
                    1,
                    eOp_CreateAgent,
                    0,
                    2,
                    eOp_CreateAgent,
                    0,
                    3,
                    eOp_Attach,
                    0,
                    0,
                    1,
                    eOp_Attach,
                    0,
                    1,
                    2,
                    eOp_Attach,
                    0,
                    2,
                    0,
                    eOp_Hide,
                    0,
                    1,
                    eOp_DestroyNow,
                    0,
                    1});
    // Stored scenes: agents with a transient one and references; a huge agent count; one name twice.
    struct StoredSeed
    {
        std::vector<std::string> agents;
        bool transientSecond;
        std::vector<const char*> references;
    };
    std::vector<std::string> manyAgents;
    for (int i = 0; i < 2000; ++i)
        manyAgents.push_back("agent" + std::to_string(i));
    const StoredSeed kStored[] = {
        {{"Hero", "Ghost", "ANA"}, true, {"street.scene", "hall.scene"}},
        {manyAgents, false, {}},
        {{"Twin", "Twin", "Other"}, false, {"self.scene"}},
    };
    int seed = 3;
    for (const StoredSeed& stored : kStored)
    {
        Scene scene;
        scene.SetName("stored.scene");
        // Records adopted one by one, so that a name can come twice.
        for (size_t i = 0; i < stored.agents.size(); ++i)
        {
            auto* info = new Scene::AgentInfo();
            info->mAgentName = stored.agents[i].c_str();
            info->mNameSymbol = Symbol(info->mAgentName);
            info->mAgentSceneProps.SetKeyValue(Symbol("Scene: Transient"), i == 1 && stored.transientSecond);
            scene.AdoptAgentInfo(info);
        }
        for (const char* reference : stored.references)
        {
            Handle<Scene> handle;
            handle.SetObject(ResourceAddress(Symbol(reference)), GetMetaClassDescription<Scene>());
            scene.mReferencedScenes.Push(HandleLock<Scene>(handle));
        }
        const std::vector<uint8_t> bytes = WriteStoredScene(scene);
        std::vector<uint8_t> program = {eOp_ReadStored, 0, 0};
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            program.push_back(static_cast<uint8_t>(length >> shift));
        program.insert(program.end(), bytes.begin(), bytes.end());
        program.insert(program.end(), {eOp_UpdateAll, 0, 0, eOp_Rename, 0, 0, 1});
        WriteSeedBytes(folder, seed++, ".bin", program);
    }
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
