// libFuzzer target of chore files ("chore"): the input is read as a binary meta stream into a Chore
// (resource and agent records, embedded objects and cuts, clip links). A chore that loads has its
// length computed, its state checksum and object walk run, its master cut and audio answered, and
// must write and read back, and a copy of it starts playing on a scene without agents (its agents
// made without agents) and is let go. With CHORE_READ_FUZZ_SEEDS=<folder> set, chores written by the
// engine's writer go there first.

#include "FuzzSupport.h"
#include "animation/Animation.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStartUp.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/Scene.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> WrittenChore(Chore& chore)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("seed.chore"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    RequireFuzzSetUp(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()), "seed stream");
    RequireFuzzSetUp(MetaSerializeObject(&stream, &chore, GetMetaClassDescription<Chore>()) == eMetaOp_Succeed,
                     "seed chore");
    stream.Close();
    return StreamBytes(target);
}

// An embedded object of type T in a record of its own.
template <class T>
HandleBase OwnedRecord(const char* name, T** ppObject)
{
    *ppObject = new T();
    return HandleObjectInfoTable::Get()->CreateRecord(Symbol(name), *ppObject, GetMetaClassDescription<T>(), true);
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    {
        Chore empty;
        WriteSeedBytes(folder, seed++, ".chore", WrittenChore(empty));
    }
    {
        // The sample game's wave: one agent playing one animation in one block, its time and
        // contribution keyed.
        Chore wave;
        wave.mName = "wave.chore";
        wave.mLength = 0.5f;
        const int32_t index =
            wave.AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>(), 0, HandleBase());
        ChoreResource::Block block;
        block.mEndTime = 0.5f;
        wave.GetResource(index)->mBlocks.Push(block);
        for (const char* name : {"time", "contribution"})
            if (auto* curve =
                    dynamic_cast<KeyframedValue<float>*>(wave.GetResource(index)->GetControlValue(Symbol(name), 0)))
            {
                curve->AddSample(0.0f, 0.0f, eTangentKnot);
                curve->AddSample(0.5f, 1.0f, eTangentKnot);
            }
        wave.GetAgent(wave.AddAgent("Hero"))->AddResource(index);
        WriteSeedBytes(folder, seed++, ".chore", WrittenChore(wave));
    }
    {
        // Cuts (one the master), clips, an embedded animation, blocking resources, walk paths.
        Chore base;
        base.mName = "base.chore";
        for (const char* name : {"cutA", "cutB"})
        {
            Chore* cut = nullptr;
            HandleBase owned = OwnedRecord<Chore>(name, &cut);
            cut->mName = name;
            cut->mFlags.Set(Chore::eFlag_IsCut);
            cut->AddAgent("Hero");
            ChoreResource* resource =
                base.GetResource(base.AddResource(Symbol(name), nullptr, Chore::eAdd_Embedded, owned));
            resource->mFlags.Set(ChoreResource::eFlag_Cut);
            if (name[3] == 'B')
                resource->mFlags.Set(ChoreResource::eFlag_MasterCut);
        }
        for (const char* clip : {"base.chore", "cutA", "nothing"})
            base.AddResource(Symbol(clip), nullptr, Chore::eAdd_Clip, HandleBase());
        Animation* animation = nullptr;
        HandleBase owned = OwnedRecord<Animation>("inner.anm", &animation);
        animation->mLength = 2.0f;
        base.AddResource(Symbol("inner.anm"), nullptr, Chore::eAdd_Embedded, owned);
        ChoreAgent* hero = base.GetAgent(base.AddAgent("Hero"));
        hero->GetBlockingResource(true);
        hero->GetPathBlockingResource(true);
        hero->AddResource(0);
        base.mWalkPaths[Symbol("path")].mName = "path";
        base.mDependencies.GetOrCreate()->Push(String("inner.anm"));
        WriteSeedBytes(folder, seed++, ".chore", WrittenChore(base));
    }
}

// A copy of the chore in a record of its own (so that an instance can lock it) played on an empty
// scene, every chore agent made without an agent, for one update; then the instance goes.
void PlayOnAgentlessScene(const Chore& chore)
{
    auto* copy = new Chore(chore);
    HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("played.chore"), copy,
                                                                  GetMetaClassDescription<Chore>(), true);
    Scene scene;
    scene.SetName("fuzz_agentless.scene");
    Ptr<PlaybackController> controller(PlaybackController::New());
    RequireFuzzSetUp(controller.Get() != nullptr, "a controller");
    Ptr<ChoreInst> inst;
    copy->CreateInstance(inst, &scene, 0, nullptr, controller, true);
    controller->Play();
    ChoreInst::UpdateAll();
    RemoveChoreInst(*controller);
    controller = nullptr;
    PlaybackController::FlushDeleted();
}

int32_t ReadChoreFrom(const uint8_t* data, size_t size, Chore& chore)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.chore"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return eMetaOp_Fail;
    return MetaSerializeObject(&stream, &chore, GetMetaClassDescription<Chore>());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("CHORE_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Chore chore;
    if (ReadChoreFrom(data, size, chore) != eMetaOp_Succeed)
        return 0;
    RequireFuzzSetUp(chore.mNumResources == chore.GetNumResources() && chore.mNumAgents == chore.GetNumAgents(),
                     "counts equal the lists");
    for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
    {
        const ChoreAgent& agent = *chore.GetAgent(a);
        for (int32_t i = 0; i < agent.GetNumResources(); ++i)
            RequireFuzzSetUp(chore.IsValidResourceIndex(agent.GetResourceIndex(i)), "agent indices in range");
    }
    MetaClassDescription* type = GetMetaClassDescription<Chore>();
    (void)chore.ComputeLength();
    MetaOperationStateCrc crc;
    PerformMetaOperation(&chore, type, nullptr, eMetaOpId_StateCrc, nullptr, &crc);
    MetaOperationCollectObjects collected;
    collected.mpWanted = GetMetaClassDescription<Animation>();
    PerformMetaOperation(&chore, type, nullptr, eMetaOpId_CollectObjects, nullptr, &collected);
    collected.Release();
    (void)chore.GetMasterCut();
    (void)chore.HasNoAudio();
    PlayOnAgentlessScene(chore);

    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("output.chore"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream writer;
    RequireFuzzSetUp(writer.Attach(target, eMetaStreamMode_Write, MetaStreamParams()), "write stream");
    RequireFuzzSetUp(MetaSerializeObject(&writer, &chore, type) == eMetaOp_Succeed, "a read chore writes");
    writer.Close();
    const std::vector<uint8_t> written = StreamBytes(target);
    Chore again;
    RequireFuzzSetUp(ReadChoreFrom(written.data(), written.size(), again) == eMetaOp_Succeed,
                     "a written chore reads back");
    RequireFuzzSetUp(again.GetNumResources() == chore.GetNumResources() && again.GetNumAgents() == chore.GetNumAgents(),
                     "the same lists read back");
    return 0;
}
