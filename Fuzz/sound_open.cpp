// libFuzzer target of the FMOD stand-in's sound opening: any bytes are a loose sound file served
// through the file hooks and opened whole and as a stream. Each open either fails (a format error,
// or out of memory) with no sound, or gives a sound of a finite length whose loop and sync points
// lie inside it and whose frames read back, whole and in pieces, up to one second. With
// SOUND_OPEN_FUZZ_SEEDS=<folder> set, seeds of RIFF WAVE files (with cue and loop chunks, cut
// short, of float samples) are written there.

#include "FuzzSupport.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodStudio.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint8_t* gSoundFuzzData = nullptr;
size_t gSoundFuzzSize = 0;
size_t gSoundFuzzPosition = 0;

FMOD_RESULT SoundFuzzOpen(const char*, uint32_t* size, void** handle, void*)
{
    gSoundFuzzPosition = 0;
    *size = static_cast<uint32_t>(gSoundFuzzSize);
    *handle = &gSoundFuzzPosition;
    return FMOD_OK;
}

FMOD_RESULT SoundFuzzClose(void*, void*)
{
    return FMOD_OK;
}

FMOD_RESULT SoundFuzzRead(void*, void* buffer, uint32_t size, uint32_t* got, void*)
{
    const size_t n = std::min<size_t>(size, gSoundFuzzSize - gSoundFuzzPosition);
    if (n > 0)
        std::memcpy(buffer, gSoundFuzzData + gSoundFuzzPosition, n);
    gSoundFuzzPosition += n;
    *got = static_cast<uint32_t>(n);
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SoundFuzzSeek(void*, uint32_t position, void*)
{
    if (position > gSoundFuzzSize)
        return FMOD_ERR_FILE_BAD;
    gSoundFuzzPosition = position;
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOUND_OPEN_FUZZ_SEEDS"))
        WriteSoundOpenSeeds(folder);
    FMOD::Studio::System* studio = nullptr;
    RequireFuzzSetUp(FMOD::Studio::System::create(&studio) == FMOD_OK, "the Studio system");
    RequireFuzzSetUp(studio->getLowLevelSystem(&gSoundFuzzSystem) == FMOD_OK, "the low-level system");
    RequireFuzzSetUp(gSoundFuzzSystem->setFileSystem(&SoundFuzzOpen, &SoundFuzzClose, &SoundFuzzRead, &SoundFuzzSeek,
                                                     nullptr, nullptr, -1) == FMOD_OK,
                     "the file hooks");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gSoundFuzzData = data;
    gSoundFuzzSize = size;
    for (FMOD_MODE mode : {FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result = gSoundFuzzSystem->createSound("fuzz.wav", mode, nullptr, &sound);
        if (result != FMOD_OK)
        {
            if (sound != nullptr || (result != FMOD_ERR_FORMAT && result != FMOD_ERR_MEMORY))
                std::abort();
            continue;
        }
        CheckSound(sound);
        if (sound->release() != FMOD_OK)
            std::abort();
    }
    return 0;
}
