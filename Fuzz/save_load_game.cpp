// libFuzzer target of LoadGame as a game calls it: the input is the file of a save bundle in the user
// folder, which the engine serves through its location and object cache; a booted script state calls
// LoadGame on it, and the save/load manager's next update serves the request: a bundle that cannot
// be loaded, or holds no readable record, is refused before anything is torn down; any other tears
// the running game down (dialogs, scenes, scripting, runtime sets, controllers), switches the patch
// sets, reads the saved runtime sets back and asks for the restart, whose placements are then
// applied. The next input boots a fresh script state where the teardown closed it.
// With SAVE_LOAD_GAME_FUZZ_SEEDS=<folder> set, seeds are first written there: bundles the manager
// saved (with a moved agent, the game logic and an agent's runtime set), and one without a record.

#include "FuzzSupport.h"
#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "save/SaveLoadManager.h"
#include "save/SaveStartUp.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::filesystem::path gUserFolder;
Ptr<ResourceConcreteLocation> gUser;
// The running game's scene, made here rather than opened from a file.
Scene* gScene = nullptr;

void MountUserFolder()
{
    gUserFolder = std::filesystem::temp_directory_path() / ("engine_fuzz_saves_" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(gUserFolder, error);
    std::filesystem::create_directories(gUserFolder, error);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gUserFolder, ignored);
    });
    const std::string path = gUserFolder.string() + "/";
    gUser = ResourceConcreteLocation_Directory::Create(Symbol("<User>/"), String(path.c_str()), false);
    RequireFuzzSetUp(static_cast<bool>(gUser), "user folder");
    RequireFuzzSetUp(GetRootLocation()->AddChild(Symbol("fuzz saves"), 1, Ptr<ResourceLogicalLocation>(gUser.Get())),
                     "user folder mapping");
}

// The running game each input starts from: a scene with the sample game's two agents and a script
// state.
void StartRunningGame()
{
    if (!IsScriptingActive())
        BootScripting(false, false);
    if (Agent::FindAgent(Symbol("Hero")) != nullptr)
        return;
    // A teardown removed the scene from the open scenes; the object is this target's to free.
    delete gScene;
    auto* scene = new Scene();
    gScene = scene;
    scene->SetName("e2e.scene");
    for (const char* name : {"Hero", "ANA"})
    {
        if (Scene::AgentInfo* info = scene->AddAgentInfo(name, Handle<PropertySet>()))
            scene->CreateAgentFromInfo(info, false);
    }
    scene->InsertIntoOpenScenes();
}

// Lets go of every bundle and record an earlier input left in the cache, so the next is read from
// its file.
void ForgetBundles()
{
    SaveBundleState::Get().Reset();
    SaveLoadManager::Initialize();
    ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<SaveGame>());
    ObjCacheMgr::Get()->UnloadAllOfType(GetMetaClassDescription<ResourceBundle>());
}

// The file made or replaced through the user folder's location, as a save would, so the location
// knows it.
bool WriteUserFile(const char* fileName, const uint8_t* data, size_t size)
{
    const Symbol name(fileName);
    Ptr<DataStream> out = gUser->HasResource(name)
                              ? gUser->Open(name, ResourceOpenMode::Write, ResourceDisposition::CreateAlways)
                              : gUser->CreateResource(String(fileName), ResourceOpenMode::Write);
    if (!out)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<uint8_t*>(data);
    op.mSize = static_cast<uint32_t>(size);
    op.mOffset = 0;
    return size == 0 || out->Write(op);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteSeeds(const char* folder)
{
    StartRunningGame();
    Handle<PropertySet> logic = GetOrCreateCachePropertySet(Symbol("runtime_game_logic.prop"));
    logic->SetKeyValue(Symbol("e2e saved"), true);
    Handle<PropertySet> hero = GetOrCreateCachePropertySet(Symbol("hero runtime.prop"));
    hero->SetKeyValue(Symbol("Gold"), 5);
    if (Agent* agent = Agent::FindAgent(Symbol("Hero")))
        agent->GetNode()->mLocalXform.mTrans = Vector3(2.0f, 0.0f, 3.0f);
    GetScriptManagerState().currentScriptName = String("_boot.lua");
    if (SaveLoadManager::FinishSave(gUser->GetAddress().CreateChildString(String("seed.bundle"))))
        WriteSeedBytes(folder, 0, ".bundle", FileBytes(gUserFolder / "seed.bundle"));
    // A bundle with no record at all.
    auto* empty = new ResourceBundle();
    empty->mName = "recordless.bundle";
    const ResourceAddress address(Symbol("recordless.bundle"), ResourceAddress::eScheme_VHCache);
    const HandleBase handle = ObjCacheMgr::Get()->AddObject(address, empty, GetMetaClassDescription<ResourceBundle>());
    const ResourceAddress memory(Symbol("recordless.bundle"), ResourceAddress::eScheme_Memory);
    MetaStream stream;
    if (handle.GetObject() != nullptr && stream.AttachForWrite(&memory, MetaStreamParams()))
    {
        const bool written =
            MetaSerializeObject(&stream, empty, GetMetaClassDescription<ResourceBundle>()) == eMetaOp_Succeed;
        Ptr<DataStream> bytes;
        stream.CloseAndDetach(bytes);
        if (written && bytes)
            WriteSeedFile(folder, 1, ".bundle", bytes);
    }
    GetScriptManagerState().currentScriptName = String();
    ForgetBundles();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSave);
    MountUserFolder();
    if (const char* folder = std::getenv("SAVE_LOAD_GAME_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ForgetBundles();
    if (!WriteUserFile("fuzz.bundle", data, size))
        return 0;
    StartRunningGame();
    ScriptManager::ExecuteForResults("LoadGame('fuzz.bundle')");
    SaveLoadManager::Update();
    // The restart the load asked for is the script host's to make; the placements it would apply
    // as the game's scripts make the agents again go to the agents there are.
    GetScriptManagerState().requestedScript = String();
    GetScriptManagerState().loaded = false;
    SaveLoadManager::UpdateAgentsFromSaveGame();
    return 0;
}
