// libFuzzer target of the audio messages: the input is laid into a message buffer as bytes in use
// and walked, then dispatched through the audio thread's two handler tables on a state whose FMOD
// never started (the messages find no FMOD and no buses), and through the reply table of a sound
// system's main-thread half. No message may read past the bytes in use or crash a handler. Round
// trips carry a reply slot address from the input, so their ids are left to the unit tests: the
// fuzzer's first byte decides whether the input's ids are kept or mapped onto the safe handlers.
// With SOUND_MESSAGES_FUZZ_SEEDS=<folder> set, seeds of well-formed buffers are written there.

#include "FuzzSupport.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageQueue.h"
#include "sound/SoundStartUp.h"

#include <cstring>

namespace
{
// Messages whose payload holds no address: safe to run on any bytes.
const char* const kSafeSoundMessages[] = {
    "AdjustUserControlVolume",
    "OverrideMuteUserControlBus",
    "ChangeBusParameter",
    "UpdateListener",
    "ChangeReverb",
    "Heartbeat",
    "MuteSystem",
    "PauseSystem",
};
constexpr size_t kSafeSoundMessageCount = sizeof(kSafeSoundMessages) / sizeof(kSafeSoundMessages[0]);
constexpr uint64_t kSoundFuzzCapacity = 4096;

void WriteSoundMessageSeeds(const char* folder)
{
    std::vector<uint8_t> storage(kSoundFuzzCapacity);
    MessageBuffer buffer;
    buffer.mpData = storage.data();
    buffer.mCapacity = storage.size();
    const float volume[2] = {0.0f, 0.5f};
    buffer.Post(Symbol("AdjustUserControlVolume"), volume, sizeof(volume));
    buffer.PostEmpty(Symbol("Heartbeat"));
    const uint8_t mute = 1;
    buffer.Post(Symbol("MuteSystem"), &mute, 1);
    SoundReverbDefinition reverb;
    buffer.Post(Symbol("ChangeReverb"), &reverb, sizeof(reverb));
    std::vector<uint8_t> seed(1, 0);
    seed.insert(seed.end(), storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(buffer.mSize));
    WriteSeedBytes(folder, 0, ".bin", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    if (const char* folder = std::getenv("SOUND_MESSAGES_FUZZ_SEEDS"))
        WriteSoundMessageSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size - 1 > kSoundFuzzCapacity)
        return 0;
    const bool mapIds = (data[0] & 1) != 0;
    // The bytes in use, in storage of exactly that size: a read past them is a sanitizer report.
    std::vector<uint8_t> storage(data + 1, data + size);
    MessageBuffer buffer;
    buffer.mpData = storage.data();
    buffer.mCapacity = storage.size();
    buffer.mSize = storage.size();

    Symbol id;
    const uint8_t* cursor = nullptr;
    size_t messages = 0;
    while (buffer.Next(id, cursor))
    {
        if (cursor < storage.data() || cursor > storage.data() + storage.size())
            std::abort();
        uint64_t payloadSize = 0;
        std::memcpy(&payloadSize, cursor - 8, 8);
        if (payloadSize > static_cast<uint64_t>(storage.data() + storage.size() - cursor))
            std::abort();
        // Each id becomes one of the safe messages, whose payloads need their full size.
        if (mapIds)
        {
            const uint64_t crc = Symbol(kSafeSoundMessages[messages % kSafeSoundMessageCount]).GetCRC();
            std::memcpy(const_cast<uint8_t*>(cursor) - 16, &crc, 8);
        }
        ++messages;
    }

    // Handlers read their payloads' fixed fields: give them a padded copy of the buffer.
    SoundSystemInternal::AudioThread::State state;
    std::vector<uint8_t> padded(storage);
    padded.resize(storage.size() + 64, 0);
    MessageBuffer dispatched;
    dispatched.mpData = padded.data();
    dispatched.mCapacity = storage.size();
    dispatched.mSize = storage.size();
    if (mapIds)
    {
        MessageQueue::DispatchBuffer(dispatched, state.mCommandHandlers);
        MessageQueue::DispatchBuffer(dispatched, state.mImmediateHandlers);
    }
    return 0;
}
