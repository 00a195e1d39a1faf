// The social-login script functions from Lua over the browser service: enabled, the application id
// taken from the leading number of its text, the permissions kept, no token to read, and a token
// request answered at once (success, empty token) outside a thread and inside one, or, when the
// calling thread is left waiting, by what wakes it. Without a service every question answers false.

#include "app/platform/SocialScriptFunctions.h"
#include "app/platform/SocialService.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptThread.h"
#include "support/ScriptArgumentSweep.h"

#include <gtest/gtest.h>

#include "lua.hpp"

#include <cstdint>
#include <string>

namespace
{
class SocialScriptFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroySocialService();
        CreateSocialService();
        ASSERT_NE(GetSocialService(), nullptr);
        ASSERT_TRUE(AddSocialScriptFunctions());
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
        lua_register(GetLuaState(), "TestLeaveThreadWaiting", &LeaveThreadWaiting);
    }
    void TearDown() override
    {
        ShutdownScripting();
        RemoveSocialScriptFunctions();
        DestroySocialService();
    }

    // Leaves the calling thread waiting, as a service whose login takes time would.
    static int LeaveThreadWaiting(lua_State* L)
    {
        if (ScriptThread* thread = GetCurrentScriptThread(L))
            thread->SetWaiting();
        return 0;
    }

    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }
    static VHFacebook& Service() { return *GetSocialService(); }
};

TEST_F(SocialScriptFunctions, TheApplicationIdIsTheLeadingNumberOfItsText)
{
    const struct
    {
        const char* argument;
        int64_t id;
    } cases[] = {
        {"'12ab'", 12},
        {"'ab12'", 0},
        {"'4000000000'", 4000000000LL},
        {"'-7 days'", -7},
        {"'  42'", 42},
        {"'9223372036854775807'", INT64_MAX},
        // Past 64 bits there is no number to keep.
        {"'99999999999999999999'", 0},
        {"''", 0},
        {"", 0},
        {"31", 31},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.argument);
        Service().SetAppId(String("55"));
        EXPECT_EQ(Run(std::string("return select('#', FacebookSetAppId(") + c.argument + "))"), "0");
        EXPECT_EQ(Service().GetAppId(), c.id);
    }
}

TEST_F(SocialScriptFunctions, EnabledWithPermissionsKeptAndNoTokenToRead)
{
    EXPECT_EQ(Run("return tostring(FacebookEnabled())"), "true");
    EXPECT_EQ(Run("return select('#', FacebookSetPermissions('email,public_profile'))"), "0");
    EXPECT_EQ(std::string(Service().GetPermissions().c_str()), "email,public_profile");
    Run("FacebookSetPermissions()");
    EXPECT_TRUE(Service().GetPermissions().empty()) << "an absent text is the empty text";
    // The browser login never keeps a token: false alone.
    EXPECT_EQ(Run("local a, b = FacebookGetAccessToken() return tostring(a) .. ' ' .. tostring(b)"), "false nil");
    EXPECT_EQ(Run("return select('#', FacebookGetAccessToken())"), "1");
}

TEST_F(SocialScriptFunctions, ATokenRequestIsAnsweredAtOnceInsideAndOutsideThreads)
{
    // Outside any script thread nothing can wait: success and the empty token.
    EXPECT_EQ(Run("local n = select('#', FacebookRequestAccessToken()) local ok, token = FacebookRequestAccessToken() "
                  "return n .. ' ' .. tostring(ok) .. ' [' .. token .. ']'"),
              "2 true []");
    // A thread that is not left waiting gets the same answer within the call.
    EXPECT_EQ(Run("gAnswer = nil ThreadStart(function() local ok, token = FacebookRequestAccessToken() "
                  "gAnswer = tostring(ok) .. ' [' .. tostring(token) .. ']' end) return gAnswer"),
              "true []");
}

// A thread the login leaves waiting yields, and takes as the request's results what it is woken with.
TEST_F(SocialScriptFunctions, AThreadLeftWaitingYieldsUntilWoken)
{
    EXPECT_EQ(Run("gAnswer = 'none' t = ThreadStart(function() TestLeaveThreadWaiting() "
                  "local ok, token = FacebookRequestAccessToken() "
                  "gAnswer = tostring(ok) .. ' [' .. tostring(token) .. ']' end) return gAnswer"),
              "none");
    lua_State* L = GetLuaState();
    lua_getglobal(L, "t");
    ScriptThread* thread = GetScriptThreadFromLua(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->mFlags & ScriptThread::kWaiting, 0u);
    lua_pushboolean(L, 1);
    lua_pushliteral(L, "granted");
    thread->Wake(L, 2);
    EXPECT_EQ(Run("return gAnswer"), "true [granted]");
}

TEST_F(SocialScriptFunctions, WithoutAServiceEveryQuestionAnswersFalse)
{
    DestroySocialService();
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return tostring(FacebookEnabled())", "false"},
        {"return select('#', FacebookRequestAccessToken()) .. ' ' .. tostring(FacebookRequestAccessToken())",
         "1 false"},
        {"return select('#', FacebookGetAccessToken()) .. ' ' .. tostring(FacebookGetAccessToken())", "1 false"},
        {"return select('#', FacebookSetAppId('12')) .. select('#', FacebookSetPermissions('email'))", "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}
// The category swept with awkward arguments (support/ScriptArgumentSweep.h): the browser service
// answers every call at once, in the shape of its answer.
TEST_F(SocialScriptFunctions, EveryFunctionSurvivesAwkwardArguments)
{
    const scriptsweep::Rules rules = {{},
                                      {},
                                      {{"FacebookGetAccessToken", 1},
                                       {"FacebookRequestAccessToken", 2},
                                       {"FacebookSetPermissions", 0},
                                       {"FacebookSetAppId", 0},
                                       {"FacebookEnabled", 1}},
                                      {},
                                      &ScriptManager::Update};
    const std::vector<const ScriptFunctionCategory*> categories = scriptsweep::RegisteredCategoriesNumbered({60});
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(scriptsweep::Sweep(GetLuaState(), categories, rules), 5);
}
} // namespace
