// Saving a running game of 500 agents (100 of them away from their scene's places) and 200 runtime
// property sets (about 1 MiB) into a save bundle, beside the same work by hand: the same record and
// sets serialised by the engine's writers into one buffer, then write, fsync, rename and a folder
// fsync. Once with every set changed since the last save, once with none changed: the engine then
// carries the stored entries over from the last save's file, and the hand-written save likewise
// reads its last file and copies each set's bytes from it, serialising only the record.
//
// Restoring that save, beside the same work by hand: the engine reads the bundle file, serves the
// load (the running game's runtime sets emptied, the record and the saved sets read back) and
// applies the 100 placements to the agents of the open scene; by hand, read() of the bundle file,
// the same record and sets read from memory by the engine's readers, and the 100 placements set on
// the agents' nodes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "DurableFileWrite.h"
#include "address/ResourceConcreteLocation.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "save/SaveGame.h"
#include "save/SaveLoadManager.h"
#include "save/SaveStartUp.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManagerState.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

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
            {
                agent->GetNode()->mLocalXform.mTrans = Vector3(static_cast<float>(i), 0.0f, 1.0f);
                mMovedAgents.push_back(agent);
            }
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
    // The agents the save places, in the order of the record's placements.
    std::vector<Agent*> mMovedAgents;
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

// Where each set's bytes lie in the last file written by hand.
struct HandSaveIndex
{
    std::vector<size_t> mOffsets;
    std::vector<size_t> mSizes;
};

// Writes the bytes durably (DurableFileWrite.h); false when any step failed.
bool WriteHandSaveDurably(const std::filesystem::path& folder, const std::string& target,
                          const std::vector<uint8_t>& buffer)
{
    return WriteFileDurably(folder.string(), target, buffer.data(), buffer.size());
}

// The record serialised by the engine's writer into the emptied buffer.
void AppendHandSaveRecord(const SaveGameBench& bench, std::vector<uint8_t>& buffer)
{
    buffer.clear();
    SaveGame record = bench.Record();
    const std::vector<uint8_t> recordBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("record", record);
    buffer.insert(buffer.end(), recordBytes.begin(), recordBytes.end());
}

// The record and every set serialised by the engine's writers into one buffer, written durably; the
// index learns where each set lies.
bool SaveEverythingByHand(SaveGameBench& bench, const std::string& target, std::vector<uint8_t>& buffer,
                          HandSaveIndex& index)
{
    AppendHandSaveRecord(bench, buffer);
    index.mOffsets.clear();
    index.mSizes.clear();
    for (Handle<PropertySet>& set : bench.mSets)
    {
        const std::vector<uint8_t> setBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("set", *set.GetObject());
        index.mOffsets.push_back(buffer.size());
        index.mSizes.push_back(setBytes.size());
        buffer.insert(buffer.end(), setBytes.begin(), setBytes.end());
    }
    return WriteHandSaveDurably(bench.mFolder, target, buffer);
}

// Every set unchanged: the last file read whole, the record serialised anew and each set's bytes
// copied from the last file, then written durably; the index learns the new places.
bool SaveUnchangedByHand(SaveGameBench& bench, const std::string& target, std::vector<uint8_t>& last,
                         std::vector<uint8_t>& buffer, HandSaveIndex& index)
{
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    last.resize(static_cast<size_t>(info.st_size));
    const bool read = ::read(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
    ::close(fd);
    if (!read)
        return false;
    AppendHandSaveRecord(bench, buffer);
    for (size_t i = 0; i < index.mOffsets.size(); ++i)
    {
        if (index.mOffsets[i] + index.mSizes[i] > last.size())
            return false;
        const size_t offset = buffer.size();
        buffer.insert(buffer.end(), last.begin() + static_cast<std::ptrdiff_t>(index.mOffsets[i]),
                      last.begin() + static_cast<std::ptrdiff_t>(index.mOffsets[i] + index.mSizes[i]));
        index.mOffsets[i] = offset;
    }
    return WriteHandSaveDurably(bench.mFolder, target, buffer);
}

void SaveGameByHand(benchmark::State& state, bool changed)
{
    SaveGameBench& bench = SaveBench();
    const std::string target = (bench.mFolder / "hand.bundle").string();
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> last;
    HandSaveIndex index;
    // The unchanged save starts from a save of everything, as the engine's does.
    if (!changed && !SaveEverythingByHand(bench, target, buffer, index))
    {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state)
    {
        const bool saved = changed ? SaveEverythingByHand(bench, target, buffer, index)
                                   : SaveUnchangedByHand(bench, target, last, buffer, index);
        if (!saved)
        {
            state.SkipWithError("write failed");
            break;
        }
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
    SaveGameByHand(state, true);
}
BENCHMARK(BM_SaveGame_ByHand)->Unit(benchmark::kMillisecond);

void BM_SaveGameUnchanged_Engine(benchmark::State& state)
{
    SaveGameThroughTheEngine(state, false);
}
BENCHMARK(BM_SaveGameUnchanged_Engine)->Unit(benchmark::kMillisecond);

void BM_SaveGameUnchanged_ByHand(benchmark::State& state)
{
    SaveGameByHand(state, false);
}
BENCHMARK(BM_SaveGameUnchanged_ByHand)->Unit(benchmark::kMillisecond);

// --- Restoring the save ---------------------------------------------------------------------------

constexpr const char kRestoreBenchBundle[] = "restore.bundle";

// The save to restore, written once through the engine (every set from memory), and the bytes its
// record and sets have in it, for the hand-written restore.
struct RestoreBench
{
    RestoreBench()
    {
        SaveGameBench& game = SaveBench();
        mPath = (game.mFolder / kRestoreBenchBundle).string();
        game.MarkSetsChanged();
        mSaved =
            SaveLoadManager::FinishSave(game.mpLocation->GetAddress().CreateChildString(String(kRestoreBenchBundle)));
        SaveGame record = game.Record();
        mRecordBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("record", record);
        for (Handle<PropertySet>& set : game.mSets)
            mSetBytes.push_back(WriteObjectStreamBytes<std::vector<uint8_t>>("set", *set.GetObject()));
    }

    std::string mPath;
    bool mSaved = false;
    std::vector<uint8_t> mRecordBytes;
    std::vector<std::vector<uint8_t>> mSetBytes;
};

RestoreBench& GetRestoreBench()
{
    static RestoreBench sRestore;
    return sRestore;
}

// Where the moved agent stands after a restore: the engine's restore stores its placement as the
// agent's runtime location (which its set-up's callback hands to its node in a running game; the
// bench's agents are not set up); the hand-written one sets the node itself.
Vector3 RestoredPosition(Agent* agent, bool byEngine)
{
    if (!byEngine)
        return agent->GetNode()->mLocalXform.mTrans;
    const LocationInfo* location = agent->GetRuntimeProps()->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    return location != nullptr ? location->mInitialLocalTransform.mTrans : Vector3();
}

// The moved agents are where the save put them, and the first set holds its text again.
bool RestoredAsSaved(SaveGameBench& game, bool byEngine)
{
    for (size_t i = 0; i < game.mMovedAgents.size(); ++i)
        if (!(RestoredPosition(game.mMovedAgents[i], byEngine) == Vector3(static_cast<float>(i), 0.0f, 1.0f)))
            return false;
    const String* text = game.mSets.empty() ? nullptr : game.mSets[0]->GetKeyValue<String>(Symbol("Text"));
    return game.mSets.empty() || (text != nullptr && text->length() == kSaveBenchSetText);
}

// Each round starts from a game that has not loaded anything: no bundle in memory (the file is
// read again), the moved agents back where their scene puts them.
void ForgetTheLoadedGame(SaveGameBench& game)
{
    SaveBundleState::Get().Reset();
    SaveLoadManager::Initialize();
    ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<ResourceBundle>());
    for (Agent* agent : game.mMovedAgents)
    {
        agent->GetNode()->mLocalXform = Transform();
        agent->GetNode()->Invalidate(nullptr, true);
    }
}

// Each side's measured work is kept out of line, so that an instruction profile (callgrind, by
// these names) prices it alone. The engine: the bundle read from its file and the load served.
[[gnu::noinline]] bool ServeTheLoadWithEngine(const ResourceAddress& address)
{
    SaveLoadManager::Load(ObjCacheMgr::Get()->FindOrCreate(address, GetMetaClassDescription<ResourceBundle>()));
    return SaveLoadManager::Update();
}

// The engine: the loaded game's placements applied to the agents of its open scene.
[[gnu::noinline]] void ApplyPlacementsWithEngine()
{
    SaveLoadManager::UpdateAgentsFromSaveGame();
}

void BM_SaveGameRestore_Engine(benchmark::State& state)
{
    SaveGameBench& game = SaveBench();
    RestoreBench& restore = GetRestoreBench();
    if (!restore.mSaved)
    {
        state.SkipWithError("the save to restore was not written");
        return;
    }
    const ResourceAddress address = game.mpLocation->GetAddress().CreateChild(Symbol(kRestoreBenchBundle));
    for (auto _ : state)
    {
        // Serving the load removes the open scenes. The bench's scene is its own: it steps out for
        // that and back in, as when the loaded game's script reopens it (which is not measured: the
        // placements applied at the end of its set-up are).
        state.PauseTiming();
        ForgetTheLoadedGame(game);
        game.mScene->RemoveFromOpenScenes();
        state.ResumeTiming();
        const bool loaded = ServeTheLoadWithEngine(address);
        state.PauseTiming();
        game.mScene->InsertIntoOpenScenes();
        state.ResumeTiming();
        ApplyPlacementsWithEngine();
        if (!loaded)
        {
            state.SkipWithError("the load was not served");
            return;
        }
    }
    if (!RestoredAsSaved(game, true))
        state.SkipWithError("the game was not restored as saved");
}
BENCHMARK(BM_SaveGameRestore_Engine)->Unit(benchmark::kMillisecond);

// read() of the whole file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && read;
}

template <class T>
bool ReadObjectFromBytes(std::vector<uint8_t>& bytes, T& object)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("restore"), ResourceAddress::eScheme_Memory),
                                                bytes.data(), bytes.size());
    MetaStream stream;
    return stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) &&
           MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

// By hand: read() of the file, the record and the sets read from memory, the placements set. The
// file's buffer is new each time, as the engine's is: a game restores once, into memory it did not
// hold before.
[[gnu::noinline]] bool RestoreByHand(SaveGameBench& game, RestoreBench& restore, size_t& fileSize)
{
    std::vector<uint8_t> file;
    SaveGame record;
    bool read = ReadWholeFile(restore.mPath, file) && ReadObjectFromBytes(restore.mRecordBytes, record);
    for (size_t i = 0; i < game.mSets.size() && read; ++i)
    {
        PropertySet* set = game.mSets[i].GetObject();
        set->ClearKeys(true);
        read = ReadObjectFromBytes(restore.mSetBytes[i], *set);
    }
    const int32_t placements = std::min<int32_t>(record.mAgentInfo.mSize, game.mMovedAgents.size());
    for (int32_t i = 0; i < placements; ++i)
    {
        const SaveGame::AgentInfo& info = record.mAgentInfo[i];
        Node* node = game.mMovedAgents[static_cast<size_t>(i)]->GetNode();
        node->mLocalXform = Transform(info.mQuaternion, info.mPosition);
        node->Invalidate();
    }
    fileSize = file.size();
    return read;
}

void BM_SaveGameRestore_ByHand(benchmark::State& state)
{
    SaveGameBench& game = SaveBench();
    RestoreBench& restore = GetRestoreBench();
    size_t fileSize = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ForgetTheLoadedGame(game);
        state.ResumeTiming();
        if (!RestoreByHand(game, restore, fileSize))
        {
            state.SkipWithError("the save was not read");
            return;
        }
    }
    if (!RestoredAsSaved(game, false))
        state.SkipWithError("the game was not restored as saved");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize));
}
BENCHMARK(BM_SaveGameRestore_ByHand)->Unit(benchmark::kMillisecond);
} // namespace
