// libFuzzer target of the FMOD stand-in's sound opening: any bytes are a loose sound file served
// through the file hooks and opened whole and as a stream, then a bank's embedded wave opened as the
// sound getSoundInfo names and played by an event instance. Each open either fails (a format error,
// or out of memory) with no sound, or gives a sound of a finite length whose loop and sync points
// lie inside it and whose frames read back, whole and in pieces, up to one second; the instance
// fails to start as the open did, or its first second mixes to finite samples. With
// SOUND_OPEN_FUZZ_SEEDS=<folder> set, seeds of RIFF WAVE files (with cue and loop chunks, cut
// short, of float samples) are written there.

#include "FuzzSupport.h"
#include "fmod/FmodBankManifest.h"
#include "fmod/FmodEventInstance.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodStudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The bytes served under a name: the input as a loose file, or a bank embedding it as a wave.
struct SoundFuzzFile
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};
SoundFuzzFile gSoundFuzzLoose;
SoundFuzzFile gSoundFuzzBankFile;
std::string gSoundFuzzBank;

FMOD_RESULT SoundFuzzOpen(const char* name, uint32_t* size, void** handle, void*)
{
    SoundFuzzFile& file = std::strcmp(name, "fuzz.bank") == 0 ? gSoundFuzzBankFile : gSoundFuzzLoose;
    file.position = 0;
    *size = static_cast<uint32_t>(file.size);
    *handle = &file;
    return FMOD_OK;
}

FMOD_RESULT SoundFuzzClose(void*, void*)
{
    return FMOD_OK;
}

FMOD_RESULT SoundFuzzRead(void* handle, void* buffer, uint32_t size, uint32_t* got, void*)
{
    SoundFuzzFile& file = *static_cast<SoundFuzzFile*>(handle);
    const size_t n = std::min<size_t>(size, file.size - file.position);
    if (n > 0)
        std::memcpy(buffer, file.data + file.position, n);
    file.position += n;
    *got = static_cast<uint32_t>(n);
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SoundFuzzSeek(void* handle, uint32_t position, void*)
{
    SoundFuzzFile& file = *static_cast<SoundFuzzFile*>(handle);
    if (position > file.size)
        return FMOD_ERR_FILE_BAD;
    file.position = position;
    return FMOD_OK;
}

void SoundFuzzPut(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void SoundFuzzChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& contents)
{
    out.insert(out.end(), id, id + 4);
    SoundFuzzPut(out, static_cast<uint32_t>(contents.size()), 4);
    out.insert(out.end(), contents.begin(), contents.end());
}

std::vector<uint8_t> SoundFuzzWave(uint16_t format, uint16_t bits, uint32_t frames, bool points)
{
    std::vector<uint8_t> fmt;
    SoundFuzzPut(fmt, format, 2);
    SoundFuzzPut(fmt, 1, 2);
    SoundFuzzPut(fmt, 8000, 4);
    SoundFuzzPut(fmt, 8000 * bits / 8, 4);
    SoundFuzzPut(fmt, bits / 8, 2);
    SoundFuzzPut(fmt, bits, 2);
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < frames * bits / 8; ++i)
        data.push_back(static_cast<uint8_t>(i * 37));
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    SoundFuzzChunk(body, "fmt ", fmt);
    SoundFuzzChunk(body, "data", data);
    if (points)
    {
        std::vector<uint8_t> cue;
        SoundFuzzPut(cue, 1, 4);
        for (uint32_t value : {1u, 0u, 0x61746164u, 0u, 0u, frames / 2})
            SoundFuzzPut(cue, value, 4);
        SoundFuzzChunk(body, "cue ", cue);
        std::vector<uint8_t> smpl;
        for (uint32_t value : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, frames / 4, frames - 1, 0u, 0u})
            SoundFuzzPut(smpl, value, 4);
        SoundFuzzChunk(body, "smpl", smpl);
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    SoundFuzzPut(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void WriteSoundOpenSeeds(const char* folder)
{
    const std::vector<uint8_t> pcm = SoundFuzzWave(1, 16, 800, true);
    WriteSeedBytes(folder, 0, ".wav", pcm);
    WriteSeedBytes(folder, 1, ".wav", SoundFuzzWave(1, 8, 100, false));
    WriteSeedBytes(folder, 2, ".wav", SoundFuzzWave(3, 32, 200, true)); // float samples
    WriteSeedBytes(folder, 3, ".wav", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 300));
}

FMOD::Studio::System* gSoundFuzzStudio = nullptr;
FMOD::System* gSoundFuzzSystem = nullptr;

// The sound's length is finite and its points lie inside it; its first second reads back.
void CheckSound(FMOD::Sound* sound)
{
    uint32_t frames = 0;
    uint32_t ms = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    int32_t syncPoints = 0;
    fmodstandin::SoundFormat format;
    if (sound->getLength(&frames, FMOD_TIMEUNIT_PCM) != FMOD_OK || sound->getLength(&ms, FMOD_TIMEUNIT_MS) != FMOD_OK ||
        sound->getLoopPoints(&loopStart, FMOD_TIMEUNIT_PCM, &loopEnd, FMOD_TIMEUNIT_PCM) != FMOD_OK ||
        sound->getNumSyncPoints(&syncPoints) != FMOD_OK || !fmodstandin::GetSoundFormat(sound, format))
        std::abort();
    if (frames == 0 || frames != format.frames || loopStart > loopEnd || loopEnd >= frames || format.channels < 1 ||
        format.sampleRate < 1 || syncPoints != static_cast<int32_t>(format.syncPoints.size()))
        std::abort();
    for (uint32_t point : format.syncPoints)
        if (point >= frames)
            std::abort();
    const uint32_t second = std::min<uint32_t>(frames, static_cast<uint32_t>(format.sampleRate));
    std::vector<float> block(static_cast<size_t>(std::min<uint32_t>(second, 4096)) * format.channels);
    for (uint32_t at = 0; at < second;)
    {
        const uint32_t got =
            fmodstandin::ReadSoundFrames(sound, at, block.data(), std::min<uint32_t>(second - at, 4096));
        if (got == 0)
            break; // a stream whose data ends before its header says
        at += got;
    }
}
bool SoundFuzzOpenFailed(FMOD_RESULT result)
{
    return result == FMOD_ERR_FORMAT || result == FMOD_ERR_MEMORY;
}

// The input as a bank's embedded wave: opened through getSoundInfo as the sound it names, and played
// by an event instance, whose first second mixes to finite samples.
void CheckEmbeddedWave(const uint8_t* data, size_t size)
{
    fmodstandin::BankManifest manifest;
    fmodstandin::BankManifestEntry event;
    event.guid.Data1 = 0x5EED;
    event.lengthMs = 1000;
    event.path = "event:/Fuzz";
    event.oneShot = true;
    event.plays = fmodstandin::BankEventPlays::Wave;
    event.waveKey = "1234.wav";
    manifest.entries.push_back(event);
    manifest.waves.push_back({"1234.wav", std::string(reinterpret_cast<const char*>(data), size)});
    gSoundFuzzBank = fmodstandin::WriteBankManifest(manifest);
    gSoundFuzzBankFile = {reinterpret_cast<const uint8_t*>(gSoundFuzzBank.data()), gSoundFuzzBank.size(), 0};
    FMOD::Studio::Bank* bank = nullptr;
    if (gSoundFuzzStudio->loadBankFile("fuzz.bank", 0, &bank) != FMOD_OK)
        std::abort();
    FMOD_STUDIO_SOUND_INFO info;
    if (gSoundFuzzStudio->getSoundInfo("1234.wav", &info) != FMOD_OK || info.exinfo.length != size)
        std::abort();
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT opened = gSoundFuzzSystem->createSound(info.name_or_data, info.mode, &info.exinfo, &sound);
    if (opened == FMOD_OK)
    {
        CheckSound(sound);
        if (sound->release() != FMOD_OK)
            std::abort();
    }
    else if (sound != nullptr || !SoundFuzzOpenFailed(opened))
        std::abort();

    FMOD::Studio::EventDescription* description = nullptr;
    FMOD::Studio::EventInstance* instance = nullptr;
    if (gSoundFuzzStudio->getEventByID(&event.guid, &description) != FMOD_OK ||
        description->createInstance(&instance) != FMOD_OK)
        std::abort();
    const FMOD_RESULT started = instance->start();
    if ((started != FMOD_OK && !SoundFuzzOpenFailed(started)) ||
        (opened == FMOD_ERR_FORMAT && started != FMOD_ERR_FORMAT))
        std::abort();
    int32_t rate = 0;
    gSoundFuzzSystem->getSoftwareFormat(&rate, nullptr, nullptr);
    std::vector<float> block(2 * 1024);
    for (int32_t mixed = 0; mixed < rate; mixed += 1024)
    {
        if (!fmodstandin::RenderMasterMix(gSoundFuzzSystem, block.data(), 1024))
            std::abort();
        for (float v : block)
            if (!std::isfinite(v))
                std::abort();
    }
    if (instance->release() != FMOD_OK || bank->unload() != FMOD_OK || instance->isValid())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOUND_OPEN_FUZZ_SEEDS"))
        WriteSoundOpenSeeds(folder);
    RequireFuzzSetUp(FMOD::Studio::System::create(&gSoundFuzzStudio) == FMOD_OK, "the Studio system");
    RequireFuzzSetUp(gSoundFuzzStudio->getLowLevelSystem(&gSoundFuzzSystem) == FMOD_OK, "the low-level system");
    RequireFuzzSetUp(gSoundFuzzSystem->setFileSystem(&SoundFuzzOpen, &SoundFuzzClose, &SoundFuzzRead, &SoundFuzzSeek,
                                                     nullptr, nullptr, -1) == FMOD_OK,
                     "the file hooks");
    // Initialized for the bank loader; without an audio driver named the output is headless.
    RequireFuzzSetUp(gSoundFuzzStudio->initialize(64, 0, 0, nullptr) == FMOD_OK, "the Studio system's start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gSoundFuzzLoose = {data, size, 0};
    for (FMOD_MODE mode : {FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result = gSoundFuzzSystem->createSound("fuzz.wav", mode, nullptr, &sound);
        if (result != FMOD_OK)
        {
            if (sound != nullptr || !SoundFuzzOpenFailed(result))
                std::abort();
            continue;
        }
        CheckSound(sound);
        if (sound->release() != FMOD_OK)
            std::abort();
    }
    CheckEmbeddedWave(data, size);
    return 0;
}
