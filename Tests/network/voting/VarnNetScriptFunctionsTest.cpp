// The voting script functions over the process's voting client: results without a client, the
// conversions of their arguments and what they clear.

#include "VarnNetTestSupport.h"

#include "script/host/ScriptManager.h"
#include "support/network/FakeVotingServer.h"

#include "lua.hpp"

#include <gtest/gtest.h>

namespace
{

class VarnNetScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
    }
    void TearDown() override
    {
        if (IVarnNet* core = VarnNetGet())
            VarnNetDestroy(core);
        ShutdownScripting();
    }

    // Runs a chunk; its results joined by "|" (tostring of each), or "error: <message>".
    std::string Run(const std::string& chunk)
    {
        lua_State* L = GetLuaState();
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
            result = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        else
            for (int i = top + 1; i <= lua_gettop(L); ++i)
            {
                size_t length = 0;
                const char* text = luaL_tolstring(L, i, &length);
                result += (i > top + 1 ? "|" : "") + std::string(text, length);
                lua_pop(L, 1);
            }
        lua_settop(L, top);
        return result;
    }

    // A started client that has never been asked to connect.
    CVarnNetCore& MakeFreshClient()
    {
        IVarnNet* core = nullptr;
        EXPECT_TRUE(VarnNetCreate(nullptr, &core));
        EXPECT_TRUE(core->Initialize());
        return *static_cast<CVarnNetCore*>(core);
    }

    // A client whose lines are handed in directly, in the given state. Its own connect (to a port
    // nobody listens on) stays queued until an update: only tests that never update use it.
    CVarnNetCore& MakeClient(int32_t state)
    {
        CVarnNetCore* client = &MakeFreshClient();
        EXPECT_TRUE(client->Connect("127.0.0.1", 1, "R1"));
        client->SetStateForTest(VARNNET_STATE_CONNECTED);
        for (const char* line :
             {"{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"a\"}",
              "{\"message_type\":\"cp_webclient_feedback\",\"room_code\":\"R1\",\"uuid\":\"a\",\"thumbsup\":\"2\"}"})
            client->HandleLine(line, std::strlen(line));
        client->SetStateForTest(state);
        return *client;
    }
};

TEST_F(VarnNetScriptFunctionsTest, WithoutAClientQueriesFailAndTheEpisodeFunctionsSucceed)
{
    ASSERT_EQ(VarnNetGet(), nullptr);
    const struct
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"VarnNetConnect('127.0.0.1', '80', 'R')", "false"},
        {"VarnNetIsConnected()", "false"},
        {"VarnNetDisconnect()", "false"},
        {"VarnNetIsVoting()", "false"},
        {"VarnNetGetWebClientList(true)", ""},
        {"VarnNetGetWebClientVotingResults(true)", ""},
        {"VarnNetPostBallot('{}')", "false"},
        {"VarnNetEndVotingSession()", "false"},
        {"VarnNetSetPauseState(true)", "false"},
        {"VarnNetPostEpisode()", "true"},
        {"VarnNetInEpisode()", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return ") + c.call), c.result) << c.call;
}

TEST_F(VarnNetScriptFunctionsTest, ThreadedConnectReadsThePortByItsLeadingDigitsWithinSixteenBits)
{
    FakeVotingServer server;
    // A fresh client: one with an earlier connect still queued would start that attempt in the
    // same update, and its refusal could land after the state this connect set.
    IVarnNet& core = MakeFreshClient();
    EXPECT_EQ(Run("return VarnNetConnect('127.0.0.1', '70000', 'R1')"), "false");
    EXPECT_EQ(Run("return VarnNetConnect('127.0.0.1', '-1', 'R1')"), "false");
    EXPECT_EQ(core.GetState(), VARNNET_STATE_SERVER_DISCONNECTED);
    EXPECT_EQ(Run("return VarnNetConnect('127.0.0.1', '" + std::to_string(server.Port()) + "abc', 'R2')"), "true");
    EXPECT_EQ(Run("return VarnNetConnect('127.0.0.1', '1', 'R2')"), "false"); // already connecting
    EXPECT_TRUE(PumpVarnNetUntil(core, [&] { return server.ConnectionCount() == 1; }));
    server.Send("{\"status\":\"connected\"}\r\n");
    EXPECT_TRUE(PumpVarnNetUntil(core, [&] { return Run("return VarnNetIsConnected()") == "true"; }));
    EXPECT_TRUE(server.WaitForReceived("{\"message_type\":\"cp_gameclient_connected\",\"room_code\":\"R2\"}\n\r\n"));
    EXPECT_EQ(Run("return VarnNetDisconnect()"), "true");
    EXPECT_EQ(core.GetState(), VARNNET_STATE_SERVER_DISCONNECTING);
}

TEST_F(VarnNetScriptFunctionsTest, APostedBallotResetsTheCountersEvenWhenItIsRefused)
{
    CVarnNetCore& core = MakeClient(VARNNET_STATE_SERVER_DISCONNECTED);
    const std::string ballot =
        "'{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\"}'";
    EXPECT_EQ(Run("return VarnNetPostBallot(" + ballot + ")"), "false");
    EXPECT_STREQ(core.GetWebClientByID("a")->GetProperty("thumbsup").c_str(), "0");
    EXPECT_EQ(core.GetQueuedMessages().size(), 0u);

    core.SetStateForTest(VARNNET_STATE_CONNECTED);
    EXPECT_EQ(Run("return VarnNetPostBallot(" + ballot + ")"), "true");
    EXPECT_EQ(Run("return VarnNetIsVoting(), VarnNetIsConnected()"), "true|true");
    EXPECT_EQ(Run("return VarnNetEndVotingSession()"), "false");
    EXPECT_EQ(core.GetState(), VARNNET_STATE_CONNECTED);
    EXPECT_EQ(Run("VarnNetInEpisode() return VarnNetIsVoting(), VarnNetIsConnected()"), "false|true");
    EXPECT_EQ(core.GetState(), VARNNET_STATE_IN_EPISODE);
    EXPECT_EQ(Run("return VarnNetPostEpisode()"), "true");
    EXPECT_EQ(core.GetState(), VARNNET_STATE_CONNECTED);
}

TEST_F(VarnNetScriptFunctionsTest, ReadingTheListWithClearingReportsCountersOnlyOnce)
{
    CVarnNetCore& core = MakeClient(VARNNET_STATE_CONNECTED);
    const std::string first = Run("return VarnNetGetWebClientList(true)");
    EXPECT_NE(first.find("\"thumbsup\":\"2\""), std::string::npos) << first;
    const std::string second = Run("return VarnNetGetWebClientList(true)");
    EXPECT_EQ(second.find("\"thumbsup\":\"2\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"uuid\":\"a\""), std::string::npos) << second;
    EXPECT_EQ(Run("return VarnNetGetWebClientList()"), second);

    ASSERT_TRUE(core.PostBallotJSON("{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":"
                                    "\"B\",\"choices\":[{\"id\":\"1\"}]}"));
    const char* vote = "{\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\",\"uuid\":\"a\",\"id\":\"1\"}";
    core.HandleLine(vote, std::strlen(vote));
    const std::string results = Run("return VarnNetGetWebClientVotingResults(true)");
    EXPECT_NE(results.find("\"count\":1"), std::string::npos) << results;
    EXPECT_STREQ(core.GetWebClientByID("a")->GetProperty("id").c_str(), "");
}

TEST_F(VarnNetScriptFunctionsTest, SettingThePauseGivesTheResultOfThePause)
{
    CVarnNetCore& core = MakeClient(VARNNET_STATE_SERVER_DISCONNECTED);
    EXPECT_EQ(Run("return VarnNetSetPauseState(true, 'extra')"), "false");
    EXPECT_EQ(Run("return VarnNetSetPauseState(true, 'extra')"), "true"); // stored already
    core.SetStateForTest(VARNNET_STATE_CONNECTED);
    EXPECT_EQ(Run("return VarnNetSetPauseState(false)"), "true");
    EXPECT_EQ(core.GetQueuedMessages().size(), 1u);
}

} // namespace
