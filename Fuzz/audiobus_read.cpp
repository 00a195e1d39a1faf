// libFuzzer target of the bus holder ("audiobus"): the input is read as a meta stream of
// SoundBusSystem::BusHolder; what reads becomes the audio thread's low-level bus tree on a running
// FMOD stand-in (any depth, any names, any values), which must hold the five user-control buses and
// be released whole. With AUDIOBUS_READ_FUZZ_SEEDS=<folder> set, seeds written by the engine's own
// writer are put there.

#include "FuzzSupport.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioThreadState.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundStartUp.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
FMOD::Studio::System* gAudioBusFuzzStudio = nullptr;
FMOD::System* gAudioBusFuzzLowLevel = nullptr;

Ptr<DataStream> WriteBusHolder(SoundBusSystem::BusHolder& holder)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.audiobus"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &holder, GetMetaClassDescription<SoundBusSystem::BusHolder>());
    stream.Close();
    return target;
}

void WriteAudioBusSeeds(const char* folder)
{
    SoundBusSystem::BusHolder holder;
    SoundBusSystem::BusDescription& sfx = holder.masterBus.children[String("sfx")];
    sfx.bEnableLowPass = true;
    sfx.fLowPassFrequencyCutoff = 6000.0f;
    sfx.children[String("music")].bEnableHighPass = true;
    holder.masterBus.children[String("voice")].fVolumedB = -3.0f;
    holder.assetMap[Symbol("door.wav")] = Symbol("sfx");
    WriteSeedBytes(folder, 0, ".audiobus", StreamBytes(WriteBusHolder(holder)));
    SoundBusSystem::BusHolder empty;
    WriteSeedBytes(folder, 1, ".audiobus", StreamBytes(WriteBusHolder(empty)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    RequireFuzzSetUp(FMOD::Studio::System::create(&gAudioBusFuzzStudio) == FMOD_OK, "the FMOD stand-in");
    RequireFuzzSetUp(gAudioBusFuzzStudio->getLowLevelSystem(&gAudioBusFuzzLowLevel) == FMOD_OK, "its low-level system");
    RequireFuzzSetUp(gAudioBusFuzzStudio->initialize(32, 0, 0, nullptr) == FMOD_OK, "its start");
    if (const char* folder = std::getenv("AUDIOBUS_READ_FUZZ_SEEDS"))
        WriteAudioBusSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(
        ResourceAddress(Symbol("input.audiobus"), ResourceAddress::eScheme_Memory), const_cast<uint8_t*>(data), size);
    SoundBusSystem::BusHolder holder;
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) ||
        MetaSerializeObject(&stream, &holder, GetMetaClassDescription<SoundBusSystem::BusHolder>()) != eMetaOp_Succeed)
        return 0;

    SoundSystemInternal::AudioThread::State state;
    state.mpLowLevel = gAudioBusFuzzLowLevel;
    state.mpBusHolder = &holder;
    SoundSystemInternal::AudioThread::CreateLowLevelBuses(state);
    for (int control = 0; control < 5; ++control)
        if (state.mUserControlBuses[control] == nullptr)
            std::abort();
    if (!state.mbBusesFromDescriptions)
        std::abort();
    SoundSystemInternal::AudioThread::ReleaseLowLevelBuses(state);
    if (!state.mBuses.empty())
        std::abort();
    return 0;
}
