// Sounds whose float samples hold NaNs or infinities: those samples are heard as silence, so that one
// bad file cannot poison the whole mix.
#include "fmod/FmodFiniteSamples.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodStudio.h"
#include "support/WaveFileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A mono wave of 32-bit float samples, as they are.
std::string NonFiniteFloatWave(const std::vector<float>& samples)
{
    WaveFileSpec spec;
    spec.rate = 8000;
    spec.floatSamples = true;
    spec.float32 = samples;
    return WaveFileBytes(spec);
}

const std::vector<float> kNonFiniteSamples = {0.25f, std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity(), -0.5f};
const std::vector<float> kNonFiniteHeard = {0.25f, 0.0f, 0.0f, 0.0f, -0.5f};

size_t gNonFiniteStreamNext = 0;

FMOD_RESULT NonFiniteStreamRead(FMOD::Sound*, void* data, uint32_t length)
{
    for (uint32_t at = 0; at + 4 <= length; at += 4)
        std::memcpy(static_cast<char*>(data) + at,
                    &kNonFiniteSamples[gNonFiniteStreamNext++ % kNonFiniteSamples.size()], 4);
    return FMOD_OK;
}

class FmodNonFiniteSamples : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FMOD::Studio::System::create(&mStudio), FMOD_OK);
        ASSERT_EQ(mStudio->getLowLevelSystem(&mSystem), FMOD_OK);
        ASSERT_EQ(mStudio->initialize(8, 0, 0, nullptr), FMOD_OK);
    }

    void TearDown() override
    {
        if (mStudio != nullptr)
        {
            EXPECT_EQ(mStudio->release(), FMOD_OK);
        }
    }

    FMOD::Studio::System* mStudio = nullptr;
    FMOD::System* mSystem = nullptr;
};

TEST_F(FmodNonFiniteSamples, AFloatFileDecodesItsNaNsAndInfinitiesAsSilenceWholeAndStreamed)
{
    const std::string wave = NonFiniteFloatWave(kNonFiniteSamples);
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.length = static_cast<uint32_t>(wave.size());
    for (FMOD_MODE mode : {FMOD_OPENMEMORY, FMOD_OPENMEMORY | FMOD_CREATESTREAM})
    {
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(wave.data(), mode, &info, &sound), FMOD_OK);
        std::vector<float> frames(kNonFiniteSamples.size(), 9.0f);
        ASSERT_EQ(fmodstandin::ReadSoundFrames(sound, 0, frames.data(), static_cast<uint32_t>(frames.size())),
                  frames.size());
        EXPECT_EQ(frames, kNonFiniteHeard) << mode;
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), FMOD_OK);
        std::vector<float> mix(2 * 4096);
        ASSERT_TRUE(fmodstandin::RenderMasterMix(mSystem, mix.data(), 4096));
        for (float v : mix)
            ASSERT_TRUE(std::isfinite(v)) << mode;
        ASSERT_EQ(sound->release(), FMOD_OK);
    }
}

TEST_F(FmodNonFiniteSamples, AUserStreamsNaNsAndInfinitiesAreHeardAsSilence)
{
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.numchannels = 1;
    info.defaultfrequency = 8000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.length = static_cast<uint32_t>(kNonFiniteSamples.size() * 4);
    info.pcmreadcallback = &NonFiniteStreamRead;
    gNonFiniteStreamNext = 0;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(mSystem->createStream(nullptr, FMOD_OPENUSER, &info, &stream), FMOD_OK);
    std::vector<float> frames(kNonFiniteSamples.size(), 9.0f);
    ASSERT_EQ(fmodstandin::ReadSoundFrames(stream, 0, frames.data(), static_cast<uint32_t>(frames.size())),
              frames.size());
    EXPECT_EQ(frames, kNonFiniteHeard);
}

// Samples checked in runs of lengths around the blocks checked at once, with a NaN or an infinity at
// each place a block's sums could hide it, or none: only those become silence, and every other
// sample keeps its bits (negative zero, the smallest and the largest finite floats among them, whose
// sums overflow without any sample being infinite).
TEST(FmodFiniteSampleRuns, EachNaNOrInfinityAnywhereInARunIsSilencedAndNothingElseChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float finite[] = {-0.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::max(),
                            0.25f,
                            -1.0f};
    for (size_t count : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 259u})
        for (size_t at = 0; at <= count; ++at)
            for (float bad : {nan, -nan, inf, -inf})
            {
                std::vector<float> samples(count);
                for (size_t i = 0; i < count; ++i)
                    samples[i] = finite[i % std::size(finite)];
                std::vector<float> heard = samples;
                // A place past the run: every sample is finite.
                if (at < count)
                {
                    samples[at] = bad;
                    heard[at] = 0.0f;
                }
                fmodstandin::SilenceNonFiniteSamples(samples.data(), samples.size());
                ASSERT_EQ(std::memcmp(samples.data(), heard.data(), count * sizeof(float)), 0)
                    << count << " samples, " << bad << " at " << at;
            }
}

} // namespace
