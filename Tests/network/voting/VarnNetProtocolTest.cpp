// The voting client's messages, handled without a connection: the client is put into a connected
// state and lines go through the handler Update uses; what it would send is read from its queue.

#include "VarnNetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class VarnNetProtocolTest : public ::testing::Test
{
protected:
    VarnNetProtocolTest() : mCore(&mListener) {}
    void SetUp() override
    {
        ASSERT_TRUE(mCore.Initialize());
        ASSERT_TRUE(mCore.Connect("127.0.0.1", 1, "R1"));
        // The connection would start at the next Update; these tests hand lines in directly.
        mCore.SetStateForTest(VARNNET_STATE_CONNECTED);
    }
    void TearDown() override { mCore.Shutdown(); }

    void Line(const std::string& text) { mCore.HandleLine(text.data(), text.size()); }
    void Join(const std::string& uuid, const std::string& extra = "")
    {
        Line("{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"" + uuid + "\"" + extra +
             "}");
    }
    std::string Property(const char* uuid, const char* name)
    {
        IVarnNetWebClient* client = mCore.GetWebClientByID(uuid);
        return client != nullptr ? client->GetProperty(name).c_str() : "<no client>";
    }
    std::string Queued() { return VarnNetQueued(mCore); }

    VarnNetRecordingListener mListener;
    CVarnNetCore mCore;
};

TEST_F(VarnNetProtocolTest, AJoinMakesAWebClientOfEveryMemberButTypeAndRoom)
{
    Join("u1", ",\"name\":\"Ann\",\"Message_Type\":\"x\",\"age\":7,\"flag\":true,\"none\":null");
    ASSERT_EQ(mCore.GetWebClientCount(), 1);
    EXPECT_EQ(Property("u1", "uuid"), "u1");
    EXPECT_EQ(Property("u1", "name"), "Ann");
    EXPECT_EQ(Property("u1", "age"), "7");
    EXPECT_EQ(Property("u1", "flag"), "true");
    EXPECT_EQ(Property("u1", "none"), "");
    EXPECT_EQ(mCore.GetWebClientByID("u1")->SetProperty("Message_Type", "y"), true); // skipped, ignoring case
    EXPECT_EQ(mListener.calls, std::vector<std::string>{"connect u1"});
}

TEST_F(VarnNetProtocolTest, JoinsThatAreRepeatedForeignOrUnreadableAddNothing)
{
    Join("u1");
    mListener.calls.clear();
    const char* ignored[] = {
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"u1\",\"name\":\"B\"}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R2\",\"uuid\":\"u2\"}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\"}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"Invalid\"}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"u3\",\"x\":[1]}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":{\"a\":1}}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":[],\"uuid\":\"u4\"}",
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"u5\"",
        "[1,2,3]",
        "not json at all",
        "",
    };
    for (const char* line : ignored)
        Line(line);
    EXPECT_EQ(mCore.GetWebClientCount(), 1);
    EXPECT_EQ(Property("u1", "name"), "");
    EXPECT_TRUE(mListener.calls.empty());
}

TEST_F(VarnNetProtocolTest, FeedbackAddsDecimalCountersAndLeavesJoinPropertiesAlone)
{
    Join("u1", ",\"name\":\"5\"");
    const std::string feedback = "{\"message_type\":\"cp_webclient_feedback\",\"room_code\":\"R1\",\"uuid\":\"u1\",";
    Line(feedback + "\"thumbsup\":\"1\"}");
    Line(feedback + "\"thumbsup\":\"2\",\"name\":\"3\",\"UUID\":\"9\"}");
    Line(feedback + "\"thumbsdown\":\" -4x\"}");
    EXPECT_EQ(Property("u1", "thumbsup"), "3");
    EXPECT_EQ(Property("u1", "thumbsdown"), "-4");
    EXPECT_EQ(Property("u1", "name"), "5");
    EXPECT_EQ(Property("u1", "uuid"), "u1");
    Line(feedback + "\"big\":\"2147483647\"}");
    Line(feedback + "\"big\":\"5\"}");
    EXPECT_EQ(Property("u1", "big"), "2147483647");
    mCore.GetWebClientByID("u0");
    Line("{\"message_type\":\"cp_webclient_feedback\",\"room_code\":\"R1\",\"uuid\":\"u1\",\"thumbsup\":\"1\"}");
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NONE); // the lookup found it
    Line("{\"message_type\":\"cp_webclient_feedback\",\"room_code\":\"R1\",\"uuid\":\"nobody\",\"thumbsup\":\"1\"}");
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NOT_FOUND);
    EXPECT_EQ(mListener.calls.size(), 7u); // the join and six feedbacks that reached a web client
}

TEST_F(VarnNetProtocolTest, VotesCountOnlyWhileVotingAndLeaveTheUuid)
{
    Join("u1");
    const std::string vote =
        "{\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\",\"uuid\":\"u1\",\"id\":\"2\"}";
    Line(vote);
    EXPECT_EQ(Property("u1", "id"), "");
    mCore.SetStateForTest(VARNNET_STATE_VOTING);
    Line(vote);
    EXPECT_EQ(Property("u1", "id"), "2");
    EXPECT_EQ(Property("u1", "uuid"), "u1");
    EXPECT_EQ(mListener.calls.back(), "vote u1");
}

TEST_F(VarnNetProtocolTest, ALeaveDestroysTheWebClientAfterTellingTheListener)
{
    Join("u1");
    Join("u2");
    Line("{\"message_type\":\"cp_webclient_disconnect\",\"room_code\":\"R1\",\"uuid\":\"u1\"}");
    Line("{\"message_type\":\"cp_webclient_disconnect\",\"room_code\":\"R9\",\"uuid\":\"u2\"}");
    EXPECT_EQ(mCore.GetWebClientCount(), 1);
    EXPECT_EQ(mCore.GetWebClientByID("u1"), nullptr);
    EXPECT_EQ(mListener.calls.back(), "disconnect u1");
}

TEST_F(VarnNetProtocolTest, TotalsFollowTheServiceForTheOwnRoomAndBallot)
{
    Line("{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R1\",\"count\":\"12\"}");
    Line("{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R1\"}");
    Line("{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R2\",\"count\":\"99\"}");
    EXPECT_EQ(mCore.GetReportedWebClientCount(), 12);
    Line("{\"message_type\":\"cp_server_feedback_totals\",\"room_code\":\"R1\",\"thumbsup\":\"4\",\"thumbsdown\":"
         "\"2\"}");
    Line("{\"message_type\":\"cp_server_feedback_totals\",\"room_code\":\"R1\",\"thumbsup\":\"6\"}");
    EXPECT_EQ(mCore.GetThumbsUpTotal(), 6);
    EXPECT_EQ(mCore.GetThumbsDownTotal(), 0);

    const std::string totals = "{\"message_type\":\"cp_server_vote_totals\",\"room_code\":\"R1\",\"ballotid\":";
    Line(totals + "\"B\",\"choices\":[{\"id\":\"1\",\"count\":\"3\"}]}");
    EXPECT_EQ(mCore.GetVoteTotalCount(), 0u); // no ballot yet
    ASSERT_TRUE(mCore.PostBallotJSON("{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\","
                                     "\"ballotid\":\"B\",\"choices\":[{\"id\":\"1\"},{\"id\":\"2\"}]}"));
    Line(totals + "\"B\",\"choices\":[{\"id\":\"1\",\"count\":\"3\"},{\"id\":\"2\"},{\"id\":\"1\",\"count\":\"5\"}]}");
    EXPECT_EQ(mCore.GetVoteTotal(1), 5);
    EXPECT_EQ(mCore.GetVoteTotalCount(), 1u);
    Line(totals + "\"other\",\"choices\":[{\"id\":\"1\",\"count\":\"8\"}]}");
    Line(totals + "\"B\",\"room_code\":\"R2\"}");
    EXPECT_EQ(mCore.GetVoteTotal(1), 5);
}

TEST_F(VarnNetProtocolTest, AStateRequestIsAnsweredWithTheStateNameAndPause)
{
    mCore.SetPause(true);
    Line("{\"message_type\":\"cp_request_varnnet_state\"}");
    EXPECT_EQ(Queued(), "{\"message_type\":\"cp_gameclient_pause\",\"pause\":\"true\",\"room_code\":\"R1\"}\n\r\n"
                        "{\"message_type\":\"cp_varnnet_state\",\"paused\":\"true\",\"room_code\":\"R1\","
                        "\"state\":\"VARNNET_STATE_CONNECTED\"}\n\r\n");
}

TEST_F(VarnNetProtocolTest, APostedBallotIsWrittenCompactlyAndBecomesTheCurrentBallot)
{
    Join("u1");
    mCore.GetWebClientByID("u1")->SetProperty("vote", "1");
    IVarnNetBallot* ballot = mCore.CreateBallot("B");
    IVarnNetBallotChoice* go = ballot->AddChoice();
    go->SetField("text", "Go");
    go->SetField("id", "1");
    IVarnNetBallotChoice* stay = ballot->AddChoice();
    stay->SetField("id", "2");
    stay->SetField("text", "Stay");
    ASSERT_TRUE(mCore.PostBallot(ballot));
    mCore.DestroyBallot(ballot);
    EXPECT_EQ(Queued(),
              "{\"ballotid\":\"B\",\"choices\":[{\"id\":\"1\",\"text\":\"Go\"},{\"id\":\"2\",\"text\":\"Stay\"}],"
              "\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\"}\n\r\n");
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_VOTING);
    EXPECT_EQ(Property("u1", "vote"), "");
    ASSERT_NE(mCore.GetCurrentBallot(), nullptr);
    EXPECT_EQ(mCore.GetCurrentBallot()->GetChoices().size(), 2u);
    EXPECT_EQ(mCore.GetCurrentBallot()->GetChoices()[1]->GetField("text"), "Stay");

    IVarnNetBallot* again = mCore.CreateBallot("C");
    EXPECT_FALSE(mCore.PostBallot(again));
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_VOTE_STATE);
    EXPECT_FALSE(mCore.PostBallot(nullptr));
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_BAD_ARGUMENT);
    mCore.DestroyBallot(again);
}

TEST_F(VarnNetProtocolTest, ABallotWithoutChoicesOrFieldsIsWrittenWithoutThem)
{
    IVarnNetBallot* ballot = mCore.CreateBallot("E");
    ASSERT_TRUE(mCore.PostBallot(ballot));
    ASSERT_TRUE(mCore.CloseVote());
    ballot->AddChoice();
    ASSERT_TRUE(mCore.PostBallot(ballot));
    mCore.DestroyBallot(ballot);
    EXPECT_EQ(Queued(), "{\"ballotid\":\"E\",\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\"}\n\r\n"
                        "{\"message_type\":\"cp_gameclient_closevote\",\"room_code\":\"R1\"}\n\r\n"
                        "{\"ballotid\":\"E\",\"choices\":[null],\"message_type\":\"cp_gameclient_postchoices\","
                        "\"room_code\":\"R1\"}\n\r\n");
}

TEST_F(VarnNetProtocolTest, APostedBallotTextOfAnotherKindLeavesNoBallotAndTheStateAsItWas)
{
    ASSERT_TRUE(mCore.PostBallotJSON(
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"x\",\"ballotid\":\"B\"}"));
    ASSERT_TRUE(mCore.CloseVote());
    const char* refused[] = {
        "{\"message_type\":\"cp_other\",\"room_code\":\"x\",\"ballotid\":\"B\"}",
        "{\"message_type\":\"cp_gameclient_postchoices\",\"ballotid\":\"B\"}",
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"x\"}",
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"x\",\"ballotid\":\"B\",\"choices\":[{\"id\":[]"
        "}]}",
        "{broken",
    };
    for (const char* text : refused)
    {
        mCore.GetWebClientByID("nobody"); // error 7, which a refused text leaves
        EXPECT_FALSE(mCore.PostBallotJSON(text)) << text;
        EXPECT_EQ(mCore.GetCurrentBallot(), nullptr) << text;
        EXPECT_EQ(mCore.GetState(), VARNNET_STATE_CONNECTED) << text;
        EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NOT_FOUND) << text;
    }
    EXPECT_EQ(mCore.GetVotingResultsJSON().length(), 0u);
}

TEST_F(VarnNetProtocolTest, TheWebClientListHoldsEveryClientsPropertiesAndTheTotals)
{
    EXPECT_STREQ(mCore.GetWebClientListJSON().c_str(),
                 "{\"count\":0,\"message_type\":\"varnnet_webclient_list\",\"room_code\":\"R1\","
                 "\"totals\":{\"thumbsdown\":0,\"thumbsup\":0},\"usetotals\":\"true\"}\n");
    Join("u2", ",\"name\":\"Bo\"");
    Join("u1");
    Line("{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R1\",\"count\":\"2\"}");
    Line("{\"message_type\":\"cp_server_feedback_totals\",\"room_code\":\"R1\",\"thumbsup\":\"3\",\"thumbsdown\":"
         "\"1\"}");
    EXPECT_STREQ(mCore.GetWebClientListJSON().c_str(),
                 "{\"count\":2,\"message_type\":\"varnnet_webclient_list\",\"players\":[{\"uuid\":\"u1\"},"
                 "{\"name\":\"Bo\",\"uuid\":\"u2\"}],\"room_code\":\"R1\",\"totals\":{\"thumbsdown\":1,\"thumbsup\":3},"
                 "\"usetotals\":\"true\"}\n");
}

TEST_F(VarnNetProtocolTest, VotingResultsCountPlayersOrTheServiceTotalWhicheverIsLarger)
{
    ASSERT_TRUE(
        mCore.PostBallotJSON("{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\","
                             "\"ballotid\":\"B\",\"choices\":[{\"id\":\"1\"},{\"id\":\"2\"},{\"text\":\"?\"}]}"));
    EXPECT_STREQ(mCore.GetVotingResultsJSON().c_str(),
                 "{\"ballotid\":\"B\",\"choices\":[{\"count\":0,\"id\":\"1\",\"players\":[]},"
                 "{\"count\":0,\"id\":\"2\",\"players\":[]},{\"count\":0,\"id\":\"\",\"players\":[]}],"
                 "\"denominator\":0,\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\"}\n");
    Join("a");
    Join("b");
    Join("c");
    const std::string vote = "{\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\",\"uuid\":";
    Line(vote + "\"a\",\"id\":\"1\"}");
    Line(vote + "\"b\",\"id\":\"1\"}");
    Line("{\"message_type\":\"cp_server_vote_totals\",\"room_code\":\"R1\",\"ballotid\":\"B\","
         "\"choices\":[{\"id\":\"1\",\"count\":\"1\"},{\"id\":\"2\",\"count\":\"4\"}]}");
    EXPECT_STREQ(
        mCore.GetVotingResultsJSON().c_str(),
        "{\"ballotid\":\"B\",\"choices\":[{\"count\":2,\"id\":\"1\",\"players\":[{\"id\":\"1\",\"uuid\":\"a\"},"
        "{\"id\":\"1\",\"uuid\":\"b\"}]},{\"count\":4,\"id\":\"2\",\"players\":[]},"
        "{\"count\":1,\"id\":\"\",\"players\":[{\"uuid\":\"c\"}]}],\"denominator\":7,"
        "\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\",\"roomplayers\":[{\"id\":\"1\",\"uuid\":\"a\"},"
        "{\"id\":\"1\",\"uuid\":\"b\"},{\"uuid\":\"c\"}]}\n");
}

TEST_F(VarnNetProtocolTest, OperationsOutsideAConnectionFailWithTheirErrors)
{
    CVarnNetCore fresh(nullptr);
    EXPECT_EQ(fresh.GetState(), VARNNET_STATE_SERVER_DISCONNECTED);
    EXPECT_STREQ(fresh.GetStateName(), "VARNNET_STATE_SERVER_DISCONNECTED");
    EXPECT_STREQ(CVarnNetCore::StateName(9), "UNKNOWN");
    EXPECT_FALSE(fresh.Connect("127.0.0.1", 1, "R"));
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_NOT_READY);
    EXPECT_FALSE(fresh.KillRoom());
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_NOT_CONNECTED);
    EXPECT_FALSE(fresh.CloseVote());
    EXPECT_FALSE(fresh.PostBallotJSON("{}"));
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_NOT_CONNECTED);
    EXPECT_FALSE(fresh.SetPause(true));
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_NOT_CONNECTED);
    EXPECT_TRUE(fresh.IsPaused());
    EXPECT_TRUE(fresh.SetPause(true)); // stored already: nothing to send
    EXPECT_EQ(fresh.GetWebClient(-1), nullptr);
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(fresh.GetWebClient(0), nullptr);
    EXPECT_EQ(fresh.GetWebClientByName(nullptr), nullptr);
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_BAD_ARGUMENT);
    EXPECT_TRUE(fresh.Initialize());
    EXPECT_FALSE(fresh.Initialize());
    EXPECT_EQ(fresh.GetLastErrorCode(), VARNNET_ERROR_NOT_READY);
    fresh.Shutdown();
}

TEST_F(VarnNetProtocolTest, InEpisodeMovesBetweenConnectedAndInEpisodeButNotOutOfVoting)
{
    EXPECT_TRUE(mCore.SetInEpisode(true));
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_IN_EPISODE);
    EXPECT_TRUE(mCore.SetInEpisode(false));
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_CONNECTED);
    ASSERT_TRUE(mCore.PostBallotJSON(
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\"}"));
    EXPECT_TRUE(mCore.SetInEpisode(true));
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_VOTING);
    EXPECT_TRUE(mCore.CloseVote());
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_IN_EPISODE);
    EXPECT_FALSE(mCore.CloseVote());
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_VOTE_STATE);
    EXPECT_NE(mCore.GetCurrentBallot(), nullptr); // closing keeps the ballot
}

TEST_F(VarnNetProtocolTest, WebClientsAreFoundByPositionIdAndName)
{
    Join("b", ",\"name\":\"Bo\"");
    Join("a", ",\"name\":\"Al\"");
    EXPECT_STREQ(mCore.GetWebClient(0)->GetProperty("uuid").c_str(), "a");
    EXPECT_EQ(mCore.GetWebClient(2), nullptr);
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_BAD_ARGUMENT);
    EXPECT_STREQ(mCore.GetWebClientByName("Bo")->GetProperty("uuid").c_str(), "b");
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NONE);
    EXPECT_EQ(mCore.GetWebClientByName("Cy"), nullptr);
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NOT_FOUND);
}

} // namespace
