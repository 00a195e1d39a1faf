// The streamed movies' pause reasons that the application raises: the game window's deactivation
// and the engine's suspension each add one to every movie's pause count and take it back when they
// end; an activation or resume that ends nothing changes nothing.

#include "GameWindowTestSupport.h"

#include "app/GameEngine.h"
#include "scene/render/HLSPlaybackRecord.h"

namespace
{
using inputtest::GameWindowFixture;

class MoviePauseTest : public GameWindowFixture
{
protected:
    void TearDown() override
    {
        GameEngine::SetSuspended(false);
        DeleteHLSPlaybackRecord(mpFirst);
        DeleteHLSPlaybackRecord(mpSecond);
        GameWindowFixture::TearDown();
    }
    static void Activate(uint64_t active) { Send({WindowMessage{WindowMessageId::kActivateApp, active, 0}}); }

    HLSPlaybackRecord* mpFirst = NewHLSPlaybackRecord();
    HLSPlaybackRecord* mpSecond = NewHLSPlaybackRecord();
};

struct PauseCase
{
    const char* what;
    void (*step)(MoviePauseTest&);
    int32_t count; // each record's pause count after the step
};

TEST_F(MoviePauseTest, DeactivationAndSuspensionEachHoldOnePauseOfEveryMovie)
{
    ASSERT_NE(mpFirst, nullptr);
    ASSERT_NE(mpSecond, nullptr);
    OpenWindow();
    mpFirst->mPauseCount = 1; // a pause of its own key, which the switches leave alone
    const PauseCase cases[] = {
        {"an activation without a deactivation", [](MoviePauseTest&) { Activate(1); }, 0},
        {"the window is deactivated", [](MoviePauseTest&) { Activate(0); }, 1},
        {"the engine is suspended", [](MoviePauseTest&) { GameEngine::SetSuspended(true); }, 2},
        {"suspended again: the state in force", [](MoviePauseTest&) { GameEngine::SetSuspended(true); }, 2},
        {"the window is activated", [](MoviePauseTest&) { Activate(1); }, 1},
        {"the engine resumes", [](MoviePauseTest&) { GameEngine::SetSuspended(false); }, 0},
        {"resumed again", [](MoviePauseTest&) { GameEngine::SetSuspended(false); }, 0},
    };
    for (const PauseCase& c : cases)
    {
        c.step(*this);
        EXPECT_EQ(mpSecond->mPauseCount, c.count) << c.what;
        EXPECT_EQ(mpFirst->mPauseCount, c.count + 1) << c.what;
    }
}
} // namespace
