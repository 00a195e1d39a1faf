// The sample game's "wave.anm", as the sample data writer leaves it, read back and sampled.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "animation/Animation.h"
#include "support/MetaStreamTestSupport.h"

#ifdef ENGINE_MAKE_E2E_DATA

namespace
{

TEST(SampleWaveAnimationTest, TheWaveReadsBackAndRisesToOneAtHalfASecond)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("anm-wave-" + std::to_string(getpid()));
    const std::string command = std::string("'") + ENGINE_MAKE_E2E_DATA + "' '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(folder / "wave.anm", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(bytes.empty());

    Animation animation;
    ASSERT_EQ(ReadObject(bytes, animation), eMetaOp_Succeed);
    EXPECT_EQ(animation.mLength, 0.5f);
    auto* wave = static_cast<KeyframedValue<float>*>(
        animation.FindValue(Symbol("e2e value"), GetMetaClassDescription<float>(), 0, 0));
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(SampleTrack(*wave, 0.25f).mValue, 0.5f);
    EXPECT_EQ(SampleTrack(*wave, 0.5f).mValue, 1.0f);
}

} // namespace

#endif
