// libFuzzer target of a save game's way back in: the input is read as a save bundle, then its
// "default.save" record and every runtime property set the record names, each from its entry's
// bytes, and the record's placements are applied to the agents of a scene the engine made.
// With SAVE_FUZZ_SEEDS=<folder> set, seeds are first written there: bundles filled by the save/load
// manager from the sample game's state (two agents, one moved and one attached, the game logic
// and an agent's runtime set with keys), with and without placements.

#include "FuzzSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/bundle/ResourceBundle.h"
#include "save/SaveGamePlacements.h"
#include "save/SaveLoadManager.h"
#include "save/SaveStartUp.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The engine-made scene the placements land in: "Hero" and "ANA", as in the sample game.
Scene* gScene = nullptr;

bool ReadObject(const Ptr<DataStream>& source, void* pObject, MetaClassDescription* pType)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    const bool read = MetaSerializeObject(&stream, pObject, pType) == eMetaOp_Succeed;
    stream.Close();
    return read;
}

void MakeScene()
{
    gScene = new Scene();
    gScene->SetName("e2e.scene");
    for (const char* name : {"Hero", "ANA"})
    {
        if (Scene::AgentInfo* info = gScene->AddAgentInfo(name, Handle<PropertySet>()))
            gScene->CreateAgentFromInfo(info, false);
    }
    gScene->InsertIntoOpenScenes();
}

std::vector<uint8_t> WriteBundle(ResourceBundle& bundle)
{
    const ResourceAddress address(Symbol("seed.bundle"), ResourceAddress::eScheme_Memory);
    MetaStream stream;
    if (!stream.AttachForWrite(&address, MetaStreamParams()))
        return {};
    const int32_t result = MetaSerializeObject(&stream, &bundle, GetMetaClassDescription<ResourceBundle>());
    Ptr<DataStream> written;
    stream.CloseAndDetach(written);
    if (result != eMetaOp_Succeed || !written)
        return {};
    return StreamBytes(written);
}

// A bundle in the cache, filled by the manager as a save into it would be.
std::vector<uint8_t> SaveSeed(const char* name)
{
    auto* bundle = new ResourceBundle();
    bundle->mName = name;
    HandleBase handle = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name), ResourceAddress::eScheme_VHCache),
                                                      bundle, GetMetaClassDescription<ResourceBundle>());
    if (!SaveLoadManager::Save(handle))
        return {};
    if (auto* record = static_cast<SaveGame*>(bundle->FindResource(Symbol("default.save")).GetObject()))
    {
        // The record as it is also shows attachments, which the scene's own agents do not make.
        SaveGame::AgentInfo* attached = record->mAgentInfo.AddDefault();
        if (attached != nullptr)
        {
            attached->mAgentName = Symbol("ANA");
            attached->mSceneName = Symbol("e2e.scene");
            attached->mbAttached = true;
            attached->mAttachedToAgent = Symbol("Hero");
        }
    }
    return WriteBundle(*bundle);
}

void WriteSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".bundle", SaveSeed("empty_save.bundle"));
    Handle<PropertySet> logic = GetOrCreateCachePropertySet(Symbol("runtime_game_logic.prop"));
    logic->SetKeyValue(Symbol("e2e saved"), true);
    Handle<PropertySet> hero = GetOrCreateCachePropertySet(Symbol("hero runtime.prop"));
    hero->SetKeyValue(Symbol("Gold"), 5);
    hero->SetKeyValue(Symbol("Name"), String("Hero"));
    if (Agent* agent = Agent::FindAgent(Symbol("Hero")))
        agent->GetNode()->mLocalXform.mTrans = Vector3(2.0f, 0.0f, 3.0f);
    WriteSeedBytes(folder, 1, ".bundle", SaveSeed("e2e.bundle"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSave);
    MakeScene();
    if (const char* folder = std::getenv("SAVE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
    ResourceBundle bundle;
    if (!ReadObject(source, &bundle, GetMetaClassDescription<ResourceBundle>()))
        return 0;
    Ptr<DataStream> recordBytes = bundle.OpenResourceStream(Symbol("default.save"));
    SaveGame record;
    if (!recordBytes || !ReadObject(recordBytes, &record, GetMetaClassDescription<SaveGame>()))
        return 0;
    for (const Symbol& name : record.mRuntimePropNames)
    {
        Ptr<DataStream> setBytes = bundle.OpenResourceStream(name);
        if (!setBytes)
            continue;
        PropertySet set;
        ReadObject(setBytes, &set, GetMetaClassDescription<PropertySet>());
    }
    DCArray<SaveGame::AgentInfo> pending = record.mAgentInfo;
    ApplySavedPlacements(pending);
    return 0;
}
