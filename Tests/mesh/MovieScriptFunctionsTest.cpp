// The movie functions: the status names by code, and the answers with and without a movie object
// (the movie object plays nothing: status 0, time 0, duration 0).

#include <string>

#include "MeshScriptTestSupport.h"
#include "mesh/MovieScriptFunctions.h"
#include "scene/render/RenderObject_HLSMovie.h"

namespace
{
TEST(MovieScriptFunctionsTest, StatusCodesNameTheirStatesAndOthersReadNone)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    const Case cases[] = {{0, "none"},   {1, "error"},    {2, "preparing"},   {3, "buffering"}, {4, "playing"},
                          {5, "paused"}, {6, "finished"}, {7, "stopped"},     {8, "slow"},      {9, "none"},
                          {100, "none"}, {-1, "none"},    {INT32_MIN, "none"}};
    for (const Case& c : cases)
        EXPECT_STREQ(MovieStatusName(c.code), c.name) << c.code;
}

class MovieScriptFunctionsAgentTest : public meshtest::MeshScriptTest
{
};

TEST_F(MovieScriptFunctionsAgentTest, WithoutAMovieTheStatusIsNoneAndZero)
{
    for (const char* agent : {"'Hero'", "'Nobody'", "nil"})
    {
        const std::string a(agent);
        EXPECT_EQ(Run("local s, t = MovieGetStatus(" + a + ") return s .. ' ' .. t"), "none 0") << agent;
        EXPECT_EQ(Run("return select('#', MovieGetStatus(" + a + "))"), "2") << agent;
        EXPECT_EQ(Run("return MovieGetTime(" + a + ")"), "0") << agent;
        EXPECT_EQ(Run("return MovieGetDuration(" + a + ")"), "0") << agent;
        EXPECT_EQ(Run("return select('#', MovieSetTime(" + a + ", 3))"), "0") << agent;
    }
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(MovieScriptFunctionsAgentTest, AMovieAnswersItsOwnStatusTimeAndDuration)
{
    RenderObject_HLSMovie* movie = AttachHLSMovie(mAgent, mClassProps);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(GetAgentHLSMovie(mAgent), movie);
    Run("MovieSetTime('Hero', 2.5)");
    EXPECT_EQ(Run("local s, t = MovieGetStatus('Hero') return s .. ' ' .. t"),
              std::string(MovieStatusName(movie->GetPlaybackStatus())) + " " +
                  std::to_string(static_cast<int>(movie->GetPlaybackTime())));
    EXPECT_EQ(Run("return MovieGetDuration('Hero')"), std::to_string(static_cast<int>(movie->GetDuration())));
    EXPECT_EQ(mScriptErrors, 0);
}
} // namespace
