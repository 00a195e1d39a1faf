// Saving a running game of 500 agents (100 of them away from their scene's places) and 200 runtime
// property sets (about 1 MiB) into a save bundle, beside the same work by hand: the same record and
// sets serialised by the engine's writers into one buffer, then write, fsync, rename and a folder
// fsync. Once with every set changed since the last save, once with none changed (the engine then
// carries the stored entries over; the hand-written save writes everything again).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "properties/PropertySet.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "save/SaveGame.h"
#include "save/SaveLoadManager.h"
#include "save/SaveStartUp.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManagerState.h"

namespace
{
constexpr size_t kSaveBenchAgents = 500;
constexpr size_t kSaveBenchMovedAgents = 100;
constexpr size_t kSaveBenchSets = 200;
constexpr size_t kSaveBenchSetText = 5 * 1024;

// The game that is saved, made once: a scene with its agents, the runtime sets, the save folder.
struct SaveGameBench
{
    SaveGameBench()
    {
        StartUpToSave();
        SaveLoadManager::Initialize();
        mFolder = std::filesystem::temp_directory_path() / ("engine_bench_save_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        const std::string folder = mFolder.string() + "/";
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol(folder.c_str()), String(folder.c_str()), false);
        mAddress = mpLocation->GetAddress().CreateChildString(String("bench.bundle"));

        mScene = std::make_unique<Scene>();
        mScene->SetName("bench_save.scene");
        mScene->InsertIntoOpenScenes();
        const size_t agents = BenchSize(kSaveBenchAgents);
        const size_t moved = BenchSize(kSaveBenchMovedAgents);
        for (size_t i = 0; i < agents; ++i)
        {
            Scene::AgentInfo* info =
                mScene->AddAgentInfo(("bench_save_agent_" + std::to_string(i)).c_str(), Handle<PropertySet>());
            Agent* agent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
            if (agent != nullptr && i < moved)
                agent->GetNode()->mLocalXform.mTrans = Vector3(static_cast<float>(i), 0.0f, 1.0f);
        }
        const std::string text(kSaveBenchSetText, 'v');
        for (size_t i = 0; i < BenchSize(kSaveBenchSets); ++i)
        {
            Handle<PropertySet> set =
                GetOrCreateCachePropertySet(Symbol(("bench_save_set_" + std::to_string(i) + ".prop").c_str()));
            set->SetKeyValue(Symbol("Text"), String(text.c_str()));
            set->SetKeyValue(Symbol("Index"), static_cast<int32_t>(i));
            mSets.push_back(set);
        }
        GetScriptManagerState().currentScriptName = String("_boot.lua");
    }
    ~SaveGameBench()
    {
        mScene->RemoveFromOpenScenes();
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }

    void MarkSetsChanged()
    {
        for (Handle<PropertySet>& set : mSets)
            set->mModifiedFlags |= PropertySet::eMod_Dirty;
    }

    // The record a save of this game holds, made as the manager makes it.
    SaveGame Record() const
    {
        SaveGame record;
        record.mLuaDoFile = "_boot.lua";
        for (size_t i = 0; i < BenchSize(kSaveBenchMovedAgents); ++i)
        {
            SaveGame::AgentInfo* info = record.mAgentInfo.AddDefault();
            info->mAgentName = Symbol(("bench_save_agent_" + std::to_string(i)).c_str());
            info->mSceneName = Symbol("bench_save.scene");
            info->mPosition = Vector3(static_cast<float>(i), 0.0f, 1.0f);
        }
        for (const Handle<PropertySet>& set : mSets)
            record.mRuntimePropNames.insert(set.GetObjectName());
        return record;
    }

    std::filesystem::path mFolder;
    Ptr<ResourceConcreteLocation> mpLocation;
    ResourceAddressString mAddress;
    std::unique_ptr<Scene> mScene;
    std::vector<Handle<PropertySet>> mSets;
};

SaveGameBench& SaveBench()
{
    static SaveGameBench sBench;
    return sBench;
}

void SaveGameThroughTheEngine(benchmark::State& state, bool changed)
{
    SaveGameBench& bench = SaveBench();
    for (auto _ : state)
    {
        if (changed)
            bench.MarkSetsChanged();
        if (!SaveLoadManager::FinishSave(bench.mAddress))
            state.SkipWithError("save failed");
    }
}

// The record and every set serialised by the engine's writers into one buffer, written to a
// temporary file that is flushed, renamed over the target, and the folder flushed.
void SaveGameByHand(benchmark::State& state)
{
    SaveGameBench& bench = SaveBench();
    const std::string target = (bench.mFolder / "hand.bundle").string();
    const std::string temporary = target + ".tmp";
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        buffer.clear();
        SaveGame record = bench.Record();
        const std::vector<uint8_t> recordBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("record", record);
        buffer.insert(buffer.end(), recordBytes.begin(), recordBytes.end());
        for (Handle<PropertySet>& set : bench.mSets)
        {
            const std::vector<uint8_t> setBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("set", *set.GetObject());
            buffer.insert(buffer.end(), setBytes.begin(), setBytes.end());
        }
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
            state.SkipWithError("write failed");
        const int folder = ::open(bench.mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0)
            state.SkipWithError("folder flush failed");
        if (folder >= 0)
            ::close(folder);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

void BM_SaveGame_Engine(benchmark::State& state)
{
    SaveGameThroughTheEngine(state, true);
}
BENCHMARK(BM_SaveGame_Engine)->Unit(benchmark::kMillisecond);

void BM_SaveGame_ByHand(benchmark::State& state)
{
    SaveGameByHand(state);
}
BENCHMARK(BM_SaveGame_ByHand)->Unit(benchmark::kMillisecond);

void BM_SaveGameUnchanged_Engine(benchmark::State& state)
{
    SaveGameThroughTheEngine(state, false);
}
BENCHMARK(BM_SaveGameUnchanged_Engine)->Unit(benchmark::kMillisecond);

void BM_SaveGameUnchanged_ByHand(benchmark::State& state)
{
    SaveGameByHand(state);
}
BENCHMARK(BM_SaveGameUnchanged_ByHand)->Unit(benchmark::kMillisecond);
} // namespace
