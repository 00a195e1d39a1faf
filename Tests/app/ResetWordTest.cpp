// The reset-code word, its user bits and the build-version list: what survives restarts.

#include "app/GameEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Leaves the word as the test found it.
class ResetWordTest : public ::testing::Test
{
protected:
    void SetUp() override { mSaved = GameEngine::GetResetCode(); }
    void TearDown() override
    {
        GameEngine::SetResetFlags(mSaved, true);
        for (int32_t i = 0; i < GameEngine::kResetUserBitCount; ++i)
            GameEngine::SetResetUserBit(i, (mSaved & (1u << (i + 8))) != 0);
    }
    uint32_t mSaved = 0;
};

} // namespace

TEST_F(ResetWordTest, ReasonBitsAreReplacedOrAdded)
{
    struct Case
    {
        uint32_t start;
        uint32_t bits;
        bool replace;
        uint32_t reason;
    };
    const Case cases[] = {
        {0x10, 0x20, true, 0x20},                            // ResetEngine on a first start
        {0x20, 0x10, true, 0x10}, {0x10, 0x40, false, 0x50}, // added, not replaced
        {0x70, 0x00, true, 0x00}, {0x10, 0x8F, true, 0x00},  // only bits 4 to 6 are reason bits
    };
    for (const Case& c : cases)
    {
        GameEngine::SetResetFlags(c.start, true);
        GameEngine::SetResetUserBit(0, true);
        GameEngine::SetResetFlags(c.bits, c.replace);
        EXPECT_EQ(GameEngine::GetResetCode() & GameEngine::kResetReasonMask, c.reason)
            << std::hex << c.start << " " << c.bits << " " << c.replace;
        EXPECT_TRUE(GameEngine::GetResetUserBit(0)) << "a replace keeps the user bits";
    }
}

TEST_F(ResetWordTest, UserBitsAreBitsEightToFifteenAndOthersAreIgnored)
{
    for (int32_t i = 0; i < GameEngine::kResetUserBitCount; ++i)
        GameEngine::SetResetUserBit(i, false);
    const uint32_t before = GameEngine::GetResetCode();
    struct Case
    {
        int32_t index;
        uint32_t bit; // 0: ignored
    };
    const Case cases[] = {{0, 0x100}, {3, 0x800}, {7, 0x8000}, {8, 0}, {-1, 0}, {1000, 0}};
    for (const Case& c : cases)
    {
        GameEngine::SetResetUserBit(c.index, true);
        EXPECT_EQ(GameEngine::GetResetCode(), before | c.bit) << c.index;
        EXPECT_EQ(GameEngine::GetResetUserBit(c.index), c.bit != 0) << c.index;
        GameEngine::SetResetUserBit(c.index, false);
        EXPECT_EQ(GameEngine::GetResetCode(), before) << c.index;
        EXPECT_FALSE(GameEngine::GetResetUserBit(c.index)) << c.index;
    }
    EXPECT_FALSE(GameEngine::GetNeedResetEngine());
}

TEST(BuildVersionInfoTest, TextsAreKeptOnceUntilTheListOrThePoolIsFull)
{
    // The engine's own build text goes in first, as in a real run (the list fills up for good here).
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
    int32_t count = 0;
    GameEngine::GetBuildVersionInfo(count);
    const int32_t start = count;
    GameEngine::AddBuildVersionInfo(nullptr);
    GameEngine::AddBuildVersionInfo("");
    GameEngine::AddBuildVersionInfo(std::string(1100, 'p').c_str()); // longer than the whole pool
    GameEngine::GetBuildVersionInfo(count);
    EXPECT_EQ(count, start) << "null, empty and oversized texts are ignored";

    GameEngine::AddBuildVersionInfo("version test text");
    GameEngine::AddBuildVersionInfo("version test text");
    const char* const* texts = GameEngine::GetBuildVersionInfo(count);
    ASSERT_EQ(count, start + 1) << "a duplicate is kept once";
    EXPECT_STREQ(texts[count - 1], "version test text");
    EXPECT_EQ(texts[count], nullptr) << "the list ends with a null entry";

    // Eight-byte texts (nine with the terminator) until something is refused: 64 texts fit the
    // 1,024-byte pool only if they are short enough, so whichever limit comes first stops the list.
    int32_t added = 0;
    for (int32_t i = 0; i < 200; ++i)
    {
        const std::string text = "v" + std::to_string(1000000 + i);
        GameEngine::AddBuildVersionInfo(text.c_str());
        int32_t now = 0;
        GameEngine::GetBuildVersionInfo(now);
        if (now == count)
            break;
        count = now;
        ++added;
    }
    EXPECT_LE(count, GameEngine::kMaxBuildVersionTexts);
    texts = GameEngine::GetBuildVersionInfo(count);
    size_t poolBytes = 0;
    for (int32_t i = 0; i < count; ++i)
        poolBytes += std::string(texts[i]).size() + 1;
    EXPECT_LE(poolBytes, static_cast<size_t>(GameEngine::kBuildVersionPoolBytes));
    // Full by count or by pool: one more text of the same length would break a limit.
    EXPECT_TRUE(count == GameEngine::kMaxBuildVersionTexts ||
                poolBytes + 9 > static_cast<size_t>(GameEngine::kBuildVersionPoolBytes));
    EXPECT_GT(added, 0);
    // A short text that would still fit the pool is refused once 64 are kept.
    if (count == GameEngine::kMaxBuildVersionTexts)
    {
        GameEngine::AddBuildVersionInfo("x");
        int32_t after = 0;
        GameEngine::GetBuildVersionInfo(after);
        EXPECT_EQ(after, count);
    }
}

TEST(BuildVersionInfoTest, EngineStartAddsTheBuildTextOnce)
{
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
    int32_t count = 0;
    GameEngine::GetBuildVersionInfo(count);
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
    int32_t again = 0;
    const char* const* texts = GameEngine::GetBuildVersionInfo(again);
    EXPECT_EQ(again, count) << "every start formats the same text";
    // "YYYY.MM.DD hh:mm:ss <40 hex digits>"
    bool found = false;
    for (int32_t i = 0; i < again; ++i)
    {
        const std::string text = texts[i];
        found = found || (text.size() == 60 && text[4] == '.' && text[7] == '.' && text[10] == ' ' && text[13] == ':' &&
                          text[16] == ':' && text[19] == ' ');
    }
    EXPECT_TRUE(found);
    EXPECT_STREQ(GameEngine::GetVersionFromExecutable(), "1.0.0.3");
    EXPECT_GT(std::string(GameEngine::GetBuildBranch()).size(), 0u);
}

TEST(GameNameTest, NameIsCutTo511Bytes)
{
    const struct
    {
        std::string name;
        size_t kept;
    } cases[] = {{"", 0}, {"Sample", 6}, {std::string(511, 'a'), 511}, {std::string(2000, 'b'), 511}};
    for (const auto& c : cases)
    {
        GameEngine::SetGameName(c.name.c_str());
        EXPECT_EQ(std::string(GameEngine::GetGameName()), c.name.substr(0, c.kept));
    }
    GameEngine::SetGameName(nullptr);
    EXPECT_STREQ(GameEngine::GetGameName(), "");
}
