// Sounds of the FMOD stand-in: files served through the file hooks, opened blocking and on the
// loader thread, decoded from RIFF WAVE (with cue and loop chunks written here by hand), Ogg Vorbis
// and FLAC (written with libsndfile's own writer); their lengths, points, frames and failures.
#include "fmod/FmodDebug.h"
#include "fmod/FmodFailureInjection.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodStudio.h"
#include "fmod/SndfileLibrary.h"
#include "support/ServedFmodFiles.h"
#include "support/WaveFileBytes.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// ---- What the non-blocking callbacks and the debug output heard.

struct SndHeardCallback
{
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = FMOD_OK;
    std::thread::id thread;
    FMOD_OPENSTATE state = -1;
    void* userData = nullptr;
};

struct SndHeard
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SndHeardCallback> callbacks;
    std::vector<std::string> debugMessages;
};
SndHeard gSndHeard;

FMOD_RESULT SndNonBlockCallback(FMOD::Sound* sound, FMOD_RESULT result)
{
    SndHeardCallback heard;
    heard.sound = sound;
    heard.result = result;
    heard.thread = std::this_thread::get_id();
    sound->getOpenState(&heard.state, nullptr, nullptr, nullptr);
    sound->getUserData(&heard.userData);
    std::lock_guard<std::mutex> lock(gSndHeard.lock);
    gSndHeard.callbacks.push_back(heard);
    gSndHeard.changed.notify_all();
    return FMOD_OK;
}

FMOD_RESULT SndDebugCallback(FMOD_DEBUG_FLAGS, const char*, int32_t, const char*, const char* message)
{
    std::lock_guard<std::mutex> lock(gSndHeard.lock);
    gSndHeard.debugMessages.push_back(message);
    return FMOD_OK;
}

// ---- Sound files.

// A 16-bit PCM wave of interleaved samples, with "cue " points and a "smpl" loop when given.
std::string SndWaveBytes(int32_t channels, int32_t rate, const std::vector<int16_t>& samples,
                         const std::vector<uint32_t>& cues = {}, std::optional<WaveLoop> loop = std::nullopt)
{
    WaveFileSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.pcm16 = samples;
    spec.cues = cues;
    spec.loop = loop;
    return WaveFileBytes(spec);
}

constexpr int32_t kSndSineRate = 44100;
constexpr double kSndSineHz = 440.0;
constexpr double kSndSineAmplitude = 0.5;

// libsndfile writing into memory, for the compressed formats.
struct SndMemoryFile
{
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t SndMemLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<SndMemoryFile*>(user)->bytes.size());
}

sf_count_t SndMemSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<SndMemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : SndMemLength(user);
    file->position = base + offset;
    return file->position;
}

sf_count_t SndMemRead(void* buffer, sf_count_t count, void* user)
{
    auto* file = static_cast<SndMemoryFile*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, SndMemLength(user) - file->position));
    std::memcpy(buffer, file->bytes.data() + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t SndMemWrite(const void* buffer, sf_count_t count, void* user)
{
    auto* file = static_cast<SndMemoryFile*>(user);
    const size_t end = static_cast<size_t>(file->position + count);
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, static_cast<size_t>(count));
    file->position += count;
    return count;
}

sf_count_t SndMemTell(void* user)
{
    return static_cast<SndMemoryFile*>(user)->position;
}

std::string SndWriteWithLibsndfile(int format, int32_t channels, int32_t rate, const std::vector<float>& samples)
{
    SF_VIRTUAL_IO io = {&SndMemLength, &SndMemSeek, &SndMemRead, &SndMemWrite, &SndMemTell};
    SndMemoryFile file;
    SF_INFO info = {};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
    if (out == nullptr)
        return {};
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(out);
    return file.bytes;
}

// Positive-going zero crossings per second of a mono signal.
double SndFrequency(const std::vector<float>& mono, int32_t rate)
{
    int32_t crossings = 0;
    for (size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
            ++crossings;
    return crossings * static_cast<double>(rate) / static_cast<double>(mono.size());
}

double SndRms(const std::vector<float>& mono)
{
    double sum = 0.0;
    for (float v : mono)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(mono.size()));
}

class FmodSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fmodstandin::ClearInjectedFailures();
        gServedFmodFiles.Reset();
        {
            std::lock_guard<std::mutex> lock(gSndHeard.lock);
            gSndHeard.callbacks.clear();
            gSndHeard.debugMessages.clear();
        }
        FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, FMOD_DEBUG_MODE_CALLBACK, &SndDebugCallback);
        ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
        ASSERT_EQ(mStudio->getLowLevelSystem(&mLowLevel), FMOD_OK);
        ASSERT_EQ(mLowLevel->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                           &ServedFmodFileSeek, nullptr, nullptr, -1),
                  FMOD_OK);
        ASSERT_EQ(mStudio->initialize(256, 0, 0, nullptr), FMOD_OK);
    }

    void TearDown() override
    {
        ReleaseGate();
        if (mStudio != nullptr)
        {
            EXPECT_EQ(mStudio->release(), FMOD_OK);
        }
        FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_NONE);
        fmodstandin::ClearInjectedFailures();
    }

    static void Serve(const std::string& name, const std::string& bytes) { gServedFmodFiles.Serve(name, bytes); }

    static void HoldOpens()
    {
        std::lock_guard<std::mutex> lock(gServedFmodFiles.lock);
        gServedFmodFiles.holdOpens = true;
    }

    static void ReleaseGate()
    {
        std::lock_guard<std::mutex> lock(gServedFmodFiles.lock);
        gServedFmodFiles.holdOpens = false;
        gServedFmodFiles.changed.notify_all();
    }

    // Waits (bounded) until the served files satisfy the condition.
    template <class Condition>
    static bool WaitForFiles(Condition condition)
    {
        std::unique_lock<std::mutex> lock(gServedFmodFiles.lock);
        return gServedFmodFiles.changed.wait_for(lock, std::chrono::seconds(20), condition);
    }

    // Waits (bounded) for the callback of the sound and answers what it heard.
    static SndHeardCallback WaitForCallback(FMOD::Sound* sound)
    {
        std::unique_lock<std::mutex> lock(gSndHeard.lock);
        SndHeardCallback found;
        gSndHeard.changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const SndHeardCallback& heard : gSndHeard.callbacks)
                if (heard.sound == sound)
                {
                    found = heard;
                    return true;
                }
            return false;
        });
        return found;
    }

    // Opens the file as asked and waits for a non-blocking open to end; null when it failed.
    FMOD::Sound* Open(const char* name, FMOD_MODE mode, FMOD_RESULT* result = nullptr)
    {
        FMOD_CREATESOUNDEXINFO info;
        info.cbsize = 232;
        info.nonblockcallback = &SndNonBlockCallback;
        info.userdata = &mUserData;
        info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        FMOD::Sound* sound = nullptr;
        FMOD_RESULT created = mLowLevel->createSound(name, mode, &info, &sound);
        if (created == FMOD_OK && (mode & FMOD_NONBLOCKING) != 0)
        {
            const SndHeardCallback heard = WaitForCallback(sound);
            EXPECT_EQ(heard.sound, sound) << name << ": no callback";
            created = heard.result;
        }
        if (result != nullptr)
            *result = created;
        return created == FMOD_OK ? sound : nullptr;
    }

    static std::vector<float> ReadAll(FMOD::Sound* sound, uint32_t piece)
    {
        fmodstandin::SoundFormat format;
        EXPECT_TRUE(fmodstandin::GetSoundFormat(sound, format));
        std::vector<float> out(static_cast<size_t>(format.frames) * static_cast<size_t>(format.channels));
        for (uint32_t at = 0; at < format.frames;)
        {
            const uint32_t got = fmodstandin::ReadSoundFrames(
                sound, at, out.data() + static_cast<size_t>(at) * static_cast<size_t>(format.channels), piece);
            EXPECT_GT(got, 0u) << "at frame " << at;
            if (got == 0)
                break;
            at += got;
        }
        return out;
    }

    FMOD::Studio::System* mStudio = nullptr;
    FMOD::System* mLowLevel = nullptr;
    int32_t mUserData = 0;
};

constexpr FMOD_MODE kSndSampleMode = 0x0A01020A; // loop, 2D, compressed sample, non-blocking
constexpr FMOD_MODE kSndStreamMode = 0x0A01008A; // the same as a stream
constexpr FMOD_MODE kSndProbeMode = 0x12080;     // non-blocking, open only, stream

TEST(FmodSoundLibrary, TheInstalledLibraryGivesEveryFunctionAndOthersAreRefusedWithAReason)
{
    SndfileLibrary library;
    std::string failure;
    ASSERT_TRUE(fmodstandin::LoadSndfileLibraryFrom(kSndfileLibraryName, library, failure)) << failure;
#define VH_SNDFILE_EXPECT_RESOLVED(name) EXPECT_NE(library.name, nullptr) << "sf_" #name;
    VH_SNDFILE_FUNCTIONS(VH_SNDFILE_EXPECT_RESOLVED)
#undef VH_SNDFILE_EXPECT_RESOLVED
    const struct
    {
        const char* soname;
        const char* reason;
    } refused[] = {
        {"libvh-no-such-sndfile.so.1", "libvh-no-such-sndfile.so.1 cannot be loaded: "},
        {"libz.so.1", "libz.so.1 has no sf_open_virtual"},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(fmodstandin::LoadSndfileLibraryFrom(c.soname, library, failure)) << c.soname;
        EXPECT_EQ(failure.rfind(c.reason, 0), 0u) << failure;
        EXPECT_EQ(library.open_virtual, nullptr) << c.soname;
    }
}

// A 440 Hz sine of one second in each format, opened blocking, on the loader thread and as a
// stream: its length, frequency and level.
TEST_F(FmodSounds, ASineDecodesFromEachFormatInEachWayOfOpening)
{
    const std::vector<float> sine = WaveSineFloats(kSndSineHz, kSndSineRate, kSndSineRate, kSndSineAmplitude);
    Serve("sine.wav", SndWaveBytes(1, kSndSineRate, WaveFloatsToPcm16(sine)));
    Serve("sine.ogg", SndWriteWithLibsndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, kSndSineRate, sine));
    Serve("sine.flac", SndWriteWithLibsndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, kSndSineRate, sine));
    const double expectedRms = kSndSineAmplitude / std::sqrt(2.0);
    for (const char* name : {"sine.wav", "sine.ogg", "sine.flac"})
        for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM, kSndSampleMode, kSndStreamMode})
        {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            FMOD_RESULT result = FMOD_OK;
            FMOD::Sound* sound = Open(name, mode, &result);
            ASSERT_NE(sound, nullptr) << result;
            FMOD_OPENSTATE state = -1;
            EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_OK);
            EXPECT_EQ(state, FMOD_OPENSTATE_READY);
            uint32_t frames = 0;
            uint32_t ms = 0;
            EXPECT_EQ(sound->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
            EXPECT_EQ(sound->getLength(&ms, FMOD_TIMEUNIT_MS), FMOD_OK);
            EXPECT_EQ(frames, static_cast<uint32_t>(kSndSineRate));
            EXPECT_EQ(ms, 1000u);
            const std::vector<float> decoded = ReadAll(sound, 4096);
            EXPECT_NEAR(SndFrequency(decoded, kSndSineRate), kSndSineHz, 2.0);
            EXPECT_NEAR(SndRms(decoded), expectedRms, expectedRms * 0.01);
            EXPECT_EQ(sound->release(), FMOD_OK);
        }
}

TEST_F(FmodSounds, WaveSamplesArriveAsFloatsInTheirChannels)
{
    std::vector<int16_t> samples;
    for (int16_t i = 0; i < 100; ++i)
    {
        samples.push_back(static_cast<int16_t>(i * 300));
        samples.push_back(static_cast<int16_t>(-i * 300));
    }
    Serve("stereo.wav", SndWaveBytes(2, 22050, samples));
    FMOD::Sound* sound = Open("stereo.wav", FMOD_DEFAULT);
    ASSERT_NE(sound, nullptr);
    fmodstandin::SoundFormat format;
    ASSERT_TRUE(fmodstandin::GetSoundFormat(sound, format));
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 22050);
    EXPECT_EQ(format.frames, 100u);
    std::vector<float> frames(40, -9.0f);
    // Frames asked past the end are not written.
    EXPECT_EQ(fmodstandin::ReadSoundFrames(sound, 90, frames.data(), 20), 10u);
    EXPECT_FLOAT_EQ(frames[0], 90 * 300 / 32768.0f);
    EXPECT_FLOAT_EQ(frames[1], -90 * 300 / 32768.0f);
    EXPECT_FLOAT_EQ(frames[19], -99 * 300 / 32768.0f);
    EXPECT_FLOAT_EQ(frames[20], -9.0f);
    EXPECT_EQ(fmodstandin::ReadSoundFrames(sound, 100, frames.data(), 20), 0u);
}

// "cue " points are sync points and the "smpl" loop the loop points; points outside the sound are
// left out, and without a loop the whole sound loops.
TEST_F(FmodSounds, CuePointsAreSyncPointsAndTheSampleLoopTheLoopPoints)
{
    const std::vector<int16_t> silence(1000, 0);
    const struct
    {
        const char* name;
        std::vector<uint32_t> cues;
        std::optional<WaveLoop> loop;
        int32_t syncPoints;
        uint32_t loopStart;
        uint32_t loopEnd;
    } cases[] = {
        {"plain.wav", {}, std::nullopt, 0, 0, 999},
        {"cues.wav", {100, 300}, std::nullopt, 2, 0, 999},
        {"looped.wav", {100, 300}, WaveLoop{200, 799}, 2, 200, 799},
        {"whole-loop.wav", {500}, WaveLoop{0, 999}, 1, 0, 999},
        {"outside.wav", {100, 1000, 5000}, WaveLoop{200, 1000}, 1, 0, 999},
        {"backwards.wav", {}, WaveLoop{600, 400}, 0, 0, 999},
    };
    for (const auto& c : cases)
        for (FMOD_MODE mode : {kSndSampleMode, kSndStreamMode})
        {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            Serve(c.name, SndWaveBytes(1, 1000, silence, c.cues, c.loop));
            FMOD::Sound* sound = Open(c.name, mode);
            ASSERT_NE(sound, nullptr);
            int32_t syncPoints = -1;
            EXPECT_EQ(sound->getNumSyncPoints(&syncPoints), FMOD_OK);
            EXPECT_EQ(syncPoints, c.syncPoints);
            uint32_t start = 1;
            uint32_t end = 1;
            EXPECT_EQ(sound->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM), FMOD_OK);
            EXPECT_EQ(start, c.loopStart);
            EXPECT_EQ(end, c.loopEnd);
            // At 1000 Hz a frame is a millisecond.
            EXPECT_EQ(sound->getLoopPoints(&start, FMOD_TIMEUNIT_MS, &end, FMOD_TIMEUNIT_MS), FMOD_OK);
            EXPECT_EQ(start, c.loopStart);
            EXPECT_EQ(end, c.loopEnd);
            fmodstandin::SoundFormat format;
            ASSERT_TRUE(fmodstandin::GetSoundFormat(sound, format));
            if (c.syncPoints == 2)
            {
                EXPECT_EQ(format.syncPoints, (std::vector<uint32_t>{100, 300}));
            }
            int32_t subSounds = -1;
            FMOD::Sound* subSound = sound;
            EXPECT_EQ(sound->getNumSubSounds(&subSounds), FMOD_OK);
            EXPECT_EQ(subSounds, 0);
            EXPECT_EQ(sound->getSubSound(0, &subSound), FMOD_ERR_INVALID_PARAM);
            EXPECT_EQ(subSound, nullptr);
            EXPECT_EQ(sound->release(), FMOD_OK);
        }
}

// The preload probe's threshold is in milliseconds: 9999 and 10000 ms at 1000 Hz.
TEST_F(FmodSounds, LengthsInMillisecondsAreTruncated)
{
    const struct
    {
        int32_t rate;
        int32_t frames;
        uint32_t ms;
    } cases[] = {{1000, 9999, 9999}, {1000, 10000, 10000}, {44100, 44099, 999}, {48000, 1, 0}};
    for (const auto& c : cases)
    {
        const std::string name = std::to_string(c.rate) + "-" + std::to_string(c.frames) + ".wav";
        Serve(name, SndWaveBytes(1, c.rate, std::vector<int16_t>(static_cast<size_t>(c.frames), 7)));
        FMOD::Sound* sound = Open(name.c_str(), kSndProbeMode);
        ASSERT_NE(sound, nullptr) << name;
        uint32_t ms = 0;
        uint32_t frames = 0;
        EXPECT_EQ(sound->getLength(&ms, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_EQ(sound->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(ms, c.ms) << name;
        EXPECT_EQ(frames, static_cast<uint32_t>(c.frames)) << name;
        EXPECT_EQ(sound->getLength(&frames, 0x4), FMOD_ERR_INVALID_PARAM) << "bytes are no unit of these lengths";
        EXPECT_EQ(sound->release(), FMOD_OK);
    }
}

// Failures, blocking (the result, no sound) and on the loader thread (the callback's result, then
// the error state, which yields no length, point or subsound).
TEST_F(FmodSounds, OpenFailuresAnswerTheirResult)
{
    const std::string wave = SndWaveBytes(1, 8000, std::vector<int16_t>(800, 1000));
    Serve("text.wav", "this is no sound file at all, only some words");
    Serve("empty.wav", "");
    Serve("header-cut.wav", wave.substr(0, 30));
    Serve("no-frames.wav", SndWaveBytes(1, 8000, {}));
    Serve("aiff.aiff", SndWriteWithLibsndfile(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, std::vector<float>(800)));
    Serve("injected.wav", wave);
    const struct
    {
        const char* name;
        FMOD_RESULT result;
        bool inject;
    } cases[] = {
        {"missing.wav", FMOD_ERR_FILE_NOTFOUND, false}, {"text.wav", FMOD_ERR_FORMAT, false},
        {"empty.wav", FMOD_ERR_FORMAT, false},          {"header-cut.wav", FMOD_ERR_FORMAT, false},
        {"no-frames.wav", FMOD_ERR_FORMAT, false},      {"aiff.aiff", FMOD_ERR_FORMAT, false},
        {"injected.wav", FMOD_ERR_MEMORY, true},        {"injected.wav", FMOD_ERR_FILE_NOTFOUND, true},
    };
    for (const auto& c : cases)
        for (FMOD_MODE mode : {FMOD_DEFAULT, kSndSampleMode, kSndStreamMode})
        {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " result " + std::to_string(c.result));
            if (c.inject)
                fmodstandin::InjectFailure("System::createSound", c.result, 1);
            {
                std::lock_guard<std::mutex> lock(gSndHeard.lock);
                gSndHeard.debugMessages.clear();
            }
            FMOD_CREATESOUNDEXINFO info;
            info.nonblockcallback = &SndNonBlockCallback;
            FMOD::Sound* sound = nullptr;
            const FMOD_RESULT created = mLowLevel->createSound(c.name, mode, &info, &sound);
            if ((mode & FMOD_NONBLOCKING) == 0)
            {
                EXPECT_EQ(created, c.result);
                EXPECT_EQ(sound, nullptr);
            }
            else
            {
                ASSERT_EQ(created, FMOD_OK);
                ASSERT_NE(sound, nullptr);
                const SndHeardCallback heard = WaitForCallback(sound);
                EXPECT_EQ(heard.result, c.result);
                EXPECT_EQ(heard.state, FMOD_OPENSTATE_ERROR);
                FMOD_OPENSTATE state = -1;
                EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), c.result);
                EXPECT_EQ(state, FMOD_OPENSTATE_ERROR);
                uint32_t length = 5;
                int32_t count = 5;
                uint32_t loopStart = 5;
                uint32_t loopEnd = 5;
                FMOD::Sound* subSound = sound;
                EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_MS), c.result);
                EXPECT_EQ(length, 0u);
                EXPECT_EQ(sound->getNumSubSounds(&count), c.result);
                EXPECT_EQ(count, 0);
                EXPECT_EQ(sound->getSubSound(0, &subSound), c.result);
                EXPECT_EQ(subSound, nullptr);
                EXPECT_EQ(sound->getNumSyncPoints(&count), c.result);
                EXPECT_EQ(sound->getLoopPoints(&loopStart, FMOD_TIMEUNIT_PCM, &loopEnd, FMOD_TIMEUNIT_PCM), c.result);
                EXPECT_EQ(loopEnd, 0u);
                fmodstandin::SoundFormat format;
                EXPECT_FALSE(fmodstandin::GetSoundFormat(sound, format));
                EXPECT_EQ(sound->release(), FMOD_OK);
            }
            std::lock_guard<std::mutex> lock(gSndHeard.lock);
            ASSERT_EQ(gSndHeard.debugMessages.size(), 1u);
            EXPECT_NE(gSndHeard.debugMessages[0].find(std::string("\"") + c.name + "\""), std::string::npos)
                << gSndHeard.debugMessages[0];
            EXPECT_NE(gSndHeard.debugMessages[0].find("(result " + std::to_string(c.result) + ")"), std::string::npos)
                << gSndHeard.debugMessages[0];
        }
    // Every file opened was closed.
    std::lock_guard<std::mutex> lock(gServedFmodFiles.lock);
    EXPECT_EQ(gServedFmodFiles.closes + 3 * 1, gServedFmodFiles.opens) << "only the missing file's opens found no file";
}

// A file cut inside its data holds the frames that are there; a stream reads up to where it ends.
TEST_F(FmodSounds, AFileCutShortHoldsTheFramesThatAreThere)
{
    std::vector<int16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i);
    const std::string wave = SndWaveBytes(1, 1000, samples);
    // The header ends at byte 44; 600 frames of two bytes stay.
    Serve("cut.wav", wave.substr(0, 44 + 1200));
    FMOD::Sound* sound = Open("cut.wav", kSndSampleMode);
    ASSERT_NE(sound, nullptr);
    uint32_t frames = 0;
    EXPECT_EQ(sound->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(frames, 600u);
    const std::vector<float> decoded = ReadAll(sound, 256);
    ASSERT_EQ(decoded.size(), 600u);
    EXPECT_FLOAT_EQ(decoded[599], 599 / 32768.0f);
}

// A non-blocking open runs on the loader thread: while it is held there the sound is loading and
// answers "not ready"; the callback then finds it ready, with the creation's user data.
TEST_F(FmodSounds, ThreadedANonBlockingOpenRunsOnTheLoaderThreadAndEndsWithItsCallback)
{
    Serve("held.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(8000, 100), {4000}));
    HoldOpens();
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.nonblockcallback = &SndNonBlockCallback;
    info.userdata = &mUserData;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(mLowLevel->createSound("held.wav", kSndSampleMode, &info, &sound), FMOD_OK);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(WaitForFiles([] { return gServedFmodFiles.heldOpens == 1; }));
    FMOD_OPENSTATE state = -1;
    bool diskBusy = false;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, &diskBusy), FMOD_OK);
    EXPECT_EQ(state, FMOD_OPENSTATE_LOADING);
    EXPECT_TRUE(diskBusy);
    uint32_t length = 5;
    int32_t count = 5;
    EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_MS), FMOD_ERR_NOTREADY);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(sound->getNumSubSounds(&count), FMOD_ERR_NOTREADY);
    EXPECT_EQ(sound->getNumSyncPoints(&count), FMOD_ERR_NOTREADY);
    void* userData = nullptr;
    FMOD::System* system = nullptr;
    EXPECT_EQ(sound->getUserData(&userData), FMOD_OK);
    EXPECT_EQ(userData, &mUserData);
    EXPECT_EQ(sound->getSystemObject(&system), FMOD_OK);
    EXPECT_EQ(system, mLowLevel);
    ReleaseGate();
    const SndHeardCallback heard = WaitForCallback(sound);
    EXPECT_EQ(heard.result, FMOD_OK);
    EXPECT_EQ(heard.state, FMOD_OPENSTATE_READY);
    EXPECT_EQ(heard.userData, &mUserData);
    EXPECT_NE(heard.thread, std::this_thread::get_id());
    EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(length, 1000u);
    EXPECT_EQ(sound->getNumSyncPoints(&count), FMOD_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sound->setUserData(nullptr), FMOD_OK);
    EXPECT_EQ(sound->getUserData(&userData), FMOD_OK);
    EXPECT_EQ(userData, nullptr);
    EXPECT_EQ(sound->release(), FMOD_OK);
    EXPECT_EQ(sound->release(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_HANDLE);
}

// Released while its open is held on the loader thread: the handle is invalid at once, the open is
// given up when it goes on (its file closed, no callback) and nothing stays counted in the pool.
TEST_F(FmodSounds, ThreadedASoundReleasedWhileItOpensIsGivenUp)
{
    Serve("held.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(8000, 100)));
    int32_t before = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&before, nullptr, false), FMOD_OK);
    HoldOpens();
    FMOD_CREATESOUNDEXINFO info;
    info.nonblockcallback = &SndNonBlockCallback;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(mLowLevel->createSound("held.wav", kSndSampleMode, &info, &sound), FMOD_OK);
    ASSERT_TRUE(WaitForFiles([] { return gServedFmodFiles.heldOpens == 1; }));
    // A second sound waits its turn behind the held one and is released before it comes.
    FMOD::Sound* queued = nullptr;
    ASSERT_EQ(mLowLevel->createSound("held.wav", kSndSampleMode, &info, &queued), FMOD_OK);
    EXPECT_EQ(queued->release(), FMOD_OK);
    EXPECT_EQ(sound->release(), FMOD_OK);
    FMOD_OPENSTATE state = -1;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_HANDLE);
    ReleaseGate();
    ASSERT_TRUE(WaitForFiles([] { return gServedFmodFiles.closes >= 1; }));
    // A later open's callback proves the given-up one has finished on the loader thread.
    Serve("after.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(80, 100)));
    FMOD::Sound* after = Open("after.wav", kSndSampleMode);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->release(), FMOD_OK);
    {
        std::lock_guard<std::mutex> lock(gSndHeard.lock);
        for (const SndHeardCallback& heard : gSndHeard.callbacks)
        {
            EXPECT_NE(heard.sound, sound) << "the released sound's callback was called";
            EXPECT_NE(heard.sound, queued) << "the released sound's callback was called";
        }
    }
    {
        std::lock_guard<std::mutex> lock(gServedFmodFiles.lock);
        EXPECT_EQ(gServedFmodFiles.opens, 2) << "the sound released before its turn was opened";
    }
    int32_t now = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&now, nullptr, false), FMOD_OK);
    EXPECT_EQ(now, before);
}

// Released with its system while an open is held: the release waits for the loader, which gives
// the open up; the handle is invalid afterwards.
TEST_F(FmodSounds, ThreadedASystemReleasedWhileASoundOpensGivesItUp)
{
    Serve("held.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(8000, 100)));
    Serve("ready.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(80, 100)));
    FMOD::Sound* ready = Open("ready.wav", FMOD_DEFAULT);
    ASSERT_NE(ready, nullptr);
    HoldOpens();
    FMOD_CREATESOUNDEXINFO info;
    info.nonblockcallback = &SndNonBlockCallback;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(mLowLevel->createSound("held.wav", kSndSampleMode, &info, &sound), FMOD_OK);
    ASSERT_TRUE(WaitForFiles([] { return gServedFmodFiles.heldOpens == 1; }));
    // The release closes the output and gives up the opens in one step, then joins the loader, which
    // waits at the gate: the gate opens once the output is seen closed.
    FMOD::System* lowLevel = mLowLevel;
    std::thread letGo([lowLevel] {
        fmodstandin::LowLevelObservation seen;
        while (fmodstandin::ObserveLowLevelSystem(lowLevel, seen) && seen.outputOpen)
            std::this_thread::yield();
        ReleaseGate();
    });
    EXPECT_EQ(mStudio->release(), FMOD_OK);
    mStudio = nullptr;
    letGo.join();
    FMOD_OPENSTATE state = -1;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(ready->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(gSndHeard.lock);
    EXPECT_TRUE(gSndHeard.callbacks.empty());
    std::lock_guard<std::mutex> files(gServedFmodFiles.lock);
    EXPECT_EQ(gServedFmodFiles.closes, gServedFmodFiles.opens);
}

// A stream decodes as it is read: read in pieces, forwards and back, it gives the whole decode.
TEST_F(FmodSounds, AStreamReadInPiecesEqualsTheWholeDecode)
{
    const std::vector<float> sine = WaveSineFloats(kSndSineHz, kSndSineRate, 30000, kSndSineAmplitude);
    std::vector<float> stereo;
    for (float v : sine)
    {
        stereo.push_back(v);
        stereo.push_back(-v * 0.5f);
    }
    Serve("sine.flac", SndWriteWithLibsndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, kSndSineRate, stereo));
    Serve("sine.ogg", SndWriteWithLibsndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, kSndSineRate, stereo));
    for (const char* name : {"sine.flac", "sine.ogg"})
    {
        SCOPED_TRACE(name);
        FMOD::Sound* whole = Open(name, kSndSampleMode);
        FMOD::Sound* stream = nullptr;
        ASSERT_EQ(mLowLevel->createStream(name, FMOD_DEFAULT, nullptr, &stream), FMOD_OK);
        ASSERT_NE(whole, nullptr);
        const std::vector<float> expected = ReadAll(whole, 30000);
        for (uint32_t piece : {1u, 1000u, 4097u})
            EXPECT_EQ(ReadAll(stream, piece), expected) << "pieces of " << piece;
        // Back to an earlier frame: the reader seeks.
        std::vector<float> again(200);
        ASSERT_EQ(fmodstandin::ReadSoundFrames(stream, 12345, again.data(), 100), 100u);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin() + 2 * 12345));
        EXPECT_EQ(whole->release(), FMOD_OK);
        EXPECT_EQ(stream->release(), FMOD_OK);
    }
    std::lock_guard<std::mutex> lock(gServedFmodFiles.lock);
    EXPECT_EQ(gServedFmodFiles.closes, gServedFmodFiles.opens) << "a released stream closes its file";
}

// A decoded sample counts against the memory pool; one that does not fit fails with 38.
TEST(FmodSoundMemory, ASampleBeyondThePoolFailsAsOutOfMemory)
{
    static char pool[1 << 20];
    ASSERT_EQ(FMOD_Memory_Initialize(pool, sizeof(pool), nullptr, nullptr, nullptr, 0), FMOD_OK);
    gServedFmodFiles.Reset();
    // Half a megabyte of floats fits, two megabytes do not.
    gServedFmodFiles.Serve("small.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(1 << 17, 5)));
    gServedFmodFiles.Serve("large.wav", SndWaveBytes(1, 8000, std::vector<int16_t>(1 << 19, 5)));
    FMOD::Studio::System* studio = nullptr;
    FMOD::System* lowLevel = nullptr;
    ASSERT_EQ(FMOD::Studio::System::create(&studio), FMOD_OK);
    ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
    ASSERT_EQ(lowLevel->setFileSystem(&ServedFmodFileOpen, &ServedFmodFileClose, &ServedFmodFileRead,
                                      &ServedFmodFileSeek, nullptr, nullptr, -1),
              FMOD_OK);
    int32_t before = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&before, nullptr, false), FMOD_OK);
    FMOD::Sound* small = nullptr;
    FMOD::Sound* large = nullptr;
    EXPECT_EQ(lowLevel->createSound("small.wav", FMOD_DEFAULT, nullptr, &small), FMOD_OK);
    int32_t withSmall = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&withSmall, nullptr, false), FMOD_OK);
    EXPECT_GE(withSmall - before, (1 << 17) * 4);
    EXPECT_EQ(lowLevel->createSound("large.wav", FMOD_DEFAULT, nullptr, &large), FMOD_ERR_MEMORY);
    EXPECT_EQ(large, nullptr);
    int32_t now = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&now, nullptr, false), FMOD_OK);
    EXPECT_EQ(now, withSmall);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->release(), FMOD_OK);
    ASSERT_EQ(FMOD_Memory_GetStats(&now, nullptr, false), FMOD_OK);
    EXPECT_EQ(now, before);
    EXPECT_EQ(studio->release(), FMOD_OK);
}

TEST_F(FmodSounds, CreationRefusesWhatItCannotOpen)
{
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(mLowLevel->createSound(nullptr, FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(mLowLevel->createSound("x", FMOD_DEFAULT, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(mLowLevel->createStream(nullptr, FMOD_OPENUSER, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(mLowLevel->createSound("x", FMOD_OPENMEMORY, nullptr, &sound), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(sound, nullptr);
    // Before the Studio system is initialized no loader thread runs a non-blocking open.
    FMOD::Studio::System* studio = nullptr;
    FMOD::System* lowLevel = nullptr;
    ASSERT_EQ(FMOD::Studio::System::create(&studio), FMOD_OK);
    ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
    EXPECT_EQ(lowLevel->createSound("x", FMOD_NONBLOCKING, nullptr, &sound), FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(studio->release(), FMOD_OK);
}

} // namespace
