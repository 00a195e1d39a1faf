// System::createSound and System::createStream: a sound opened at once on the caller's thread, or
// queued on the loader thread with its callback told the outcome.

#include "fmod/FmodBankLoader.h"
#include "fmod/FmodDebug.h"
#include "fmod/FmodFailureInjection.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodMemoryFile.h"
#include "fmod/FmodSoundState.h"

#include <string>

using fmodstandin::SoundDecoder;
using fmodstandin::SoundState;

namespace
{
using SoundCreateLock = std::lock_guard<std::recursive_mutex>;

// What an open produced, before it joins its sound's record.
struct SoundOpening
{
    FMOD_RESULT result = FMOD_OK;
    std::string why;
    fmodstandin::SoundFormat format;
    fmodstandin::DecodedSamples samples;
    std::unique_ptr<SoundDecoder> stream;
    uint64_t chargedBytes = 0;
};

bool IsStreamed(FMOD_MODE mode)
{
    return (mode & (FMOD_CREATESTREAM | FMOD_OPENONLY)) != 0;
}

// Opens the file and, for a sample, decodes it whole and closes it; `injected` stands for the open
// when it is not FMOD_OK.
SoundOpening OpenSound(const fmodstandin::SoundFileHooks& hooks, const std::string& name, FMOD_MODE mode,
                       FMOD_RESULT injected, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    SoundOpening opening;
    if (injected != FMOD_OK)
    {
        opening.result = injected;
        opening.why = "an injected failure";
        return opening;
    }
    std::unique_ptr<SoundDecoder> decoder;
    opening.result = SoundDecoder::Open(hooks, name.c_str(), std::move(cancelled), decoder, opening.why);
    if (opening.result != FMOD_OK)
        return opening;
    if (!IsStreamed(mode))
        opening.result = decoder->DecodeAll(opening.samples, opening.chargedBytes, opening.why);
    if (opening.result != FMOD_OK)
        return opening;
    opening.format = decoder->Format();
    if (IsStreamed(mode))
        opening.stream = std::move(decoder);
    return opening;
}

void ReportSoundOpenFailure(const char* call, const std::string& name, const SoundOpening& opening)
{
    fmodstandin::ReportDebugMessage(FMOD_DEBUG_LEVEL_ERROR, call,
                                    "\"" + name + "\" cannot be opened as a sound: " + opening.why + " (result " +
                                        std::to_string(opening.result) + ")");
}

// The opening joins the sound: ready with its frames, or in the error state with its result.
void SettleSound(SoundState& sound, SoundOpening& opening)
{
    if (opening.result != FMOD_OK)
    {
        sound.openState = FMOD_OPENSTATE_ERROR;
        sound.openResult = opening.result;
        return;
    }
    sound.format = opening.format;
    sound.samples = std::move(opening.samples);
    sound.stream = std::move(opening.stream);
    sound.chargedBytes += opening.chargedBytes;
    opening.chargedBytes = 0;
    sound.openState = FMOD_OPENSTATE_READY;
    sound.openResult = FMOD_OK;
}

// The loader thread's part of a non-blocking open: the file is opened without the object lock, its
// result joins the sound unless the sound was released meanwhile, and the callback hears of it.
void FinishNonBlockingOpen(void* handle, const char* call, const fmodstandin::SoundFileHooks& hooks,
                           const std::string& name, FMOD_MODE mode, FMOD_RESULT injected,
                           const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    // A sound given up before its turn came is not opened at all.
    if (cancelled->load(std::memory_order_acquire))
        return;
    SoundOpening opening = OpenSound(hooks, name, mode, injected, cancelled);
    FMOD_SOUND_NONBLOCK_CALLBACK callback = nullptr;
    {
        SoundCreateLock lock(fmodstandin::ObjectLock());
        SoundState* sound = fmodstandin::FindHeld<SoundState>(handle);
        if (sound == nullptr || cancelled->load(std::memory_order_acquire))
        {
            fmodstandin::ReleaseMemory(opening.chargedBytes);
            return;
        }
        SettleSound(*sound, opening);
        callback = sound->callback;
    }
    if (opening.result != FMOD_OK)
        ReportSoundOpenFailure(call, name, opening);
    if (callback != nullptr)
        callback(static_cast<FMOD::Sound*>(handle), opening.result);
}

// A user stream is ready at once: there is nothing to open, and its frames are pulled as it plays.
FMOD_RESULT CreateUserStream(FMOD::System* self, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, FMOD::Sound** out)
{
    if ((mode & FMOD_OPENMEMORY) != 0)
        return FMOD_ERR_INVALID_PARAM;
    auto state = std::make_unique<SoundState>();
    if (const FMOD_RESULT checked = fmodstandin::UserStreamReader::Create(info, state->userStream, state->format))
        return checked;
    state->system = self;
    state->mode = mode;
    state->userData = info->userdata;
    state->openState = FMOD_OPENSTATE_READY;
    SoundCreateLock lock(fmodstandin::ObjectLock());
    auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(self);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(SoundState));
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    system->sounds.push_back(handle);
    *out = static_cast<FMOD::Sound*>(handle);
    return FMOD_OK;
}

FMOD_RESULT CreateSound(FMOD::System* self, const char* call, const char* name, FMOD_MODE mode,
                        const FMOD_CREATESOUNDEXINFO* info, FMOD::Sound** out)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    if ((mode & FMOD_OPENUSER) != 0)
        return CreateUserStream(self, mode, info, out);
    const bool inMemory = (mode & FMOD_OPENMEMORY) != 0;
    if (name == nullptr || (inMemory && info == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    auto state = std::make_unique<SoundState>();
    state->system = self;
    state->mode = mode;
    if (info != nullptr)
    {
        state->callback = info->nonblockcallback;
        state->userData = info->userdata;
    }
    // A sound in memory is copied now: the caller may free its bytes once the call returns.
    if (inMemory)
        state->memory = std::make_shared<const std::string>(name, info->length);
    const std::string fileName = inMemory ? std::string("(a sound in memory)") : std::string(name);
    std::shared_ptr<std::atomic<bool>> cancelled = state->cancelled;
    fmodstandin::SoundFileHooks hooks;
    fmodstandin::BankLoader* loader = nullptr;
    {
        SoundCreateLock lock(fmodstandin::ObjectLock());
        auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(self);
        if (system == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        hooks = inMemory ? fmodstandin::MemoryFileHooks(state->memory)
                         : fmodstandin::SoundFileHooks{system->open, system->close, system->read, system->seek,
                                                       system->userData};
        loader = system->loader;
    }
    if ((mode & FMOD_NONBLOCKING) == 0)
    {
        // A blocking open reads on the caller's thread, outside the object lock.
        const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure(call);
        SoundOpening opening = OpenSound(hooks, fileName, mode, injected, cancelled);
        if (opening.result != FMOD_OK)
        {
            ReportSoundOpenFailure(call, fileName, opening);
            return opening.result;
        }
        SoundCreateLock lock(fmodstandin::ObjectLock());
        auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(self);
        void* handle = system != nullptr ? fmodstandin::AddObject(std::move(state), sizeof(SoundState)) : nullptr;
        if (handle == nullptr)
        {
            fmodstandin::ReleaseMemory(opening.chargedBytes);
            return system == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_MEMORY;
        }
        // The decoded bytes were counted as they were decoded; the record carries them from now on.
        SettleSound(*fmodstandin::FindHeld<SoundState>(handle), opening);
        system->sounds.push_back(handle);
        *out = static_cast<FMOD::Sound*>(handle);
        return FMOD_OK;
    }

    SoundCreateLock lock(fmodstandin::ObjectLock());
    auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(self);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (loader == nullptr || system->loader != loader)
        return FMOD_ERR_UNINITIALIZED;
    const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure(call);
    std::shared_ptr<const std::string> memory = state->memory;
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(SoundState));
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    system->sounds.push_back(handle);
    // The job keeps a sound in memory's bytes alive even when the sound is released meanwhile.
    const bool queued = loader->Post([handle, call, hooks, fileName, mode, injected, cancelled, memory] {
        FinishNonBlockingOpen(handle, call, hooks, fileName, mode, injected, cancelled);
    });
    if (!queued)
    {
        system->sounds.pop_back();
        fmodstandin::RemoveObject(handle);
        return FMOD_ERR_UNINITIALIZED;
    }
    *out = static_cast<FMOD::Sound*>(handle);
    return FMOD_OK;
}
} // namespace

namespace FMOD
{

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    return CreateSound(this, "System::createSound", name, mode, info, sound);
}

FMOD_RESULT System::createStream(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    return CreateSound(this, "System::createStream", name, mode | FMOD_CREATESTREAM, info, sound);
}

} // namespace FMOD
