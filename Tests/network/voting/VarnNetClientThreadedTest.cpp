// The voting client against a loopback voting service: accepting and refusing connections, lost
// connections, line framing across receives, the send queue and the close of a killed room.

#include "VarnNetTestSupport.h"

#include "support/ConsoleCapture.h"
#include "support/network/FakeVotingServer.h"
#include "support/network/LoopbackSockets.h"
#include "winsock/WinsockStandIn.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

const std::string kAccept = "{\"status\":\"connected\"}\r\n";
const std::string kConnected = "{\"message_type\":\"cp_gameclient_connected\",\"room_code\":\"R1\"}\n\r\n";

class VarnNetClientThreadedTest : public ::testing::Test
{
protected:
    VarnNetClientThreadedTest() : mCore(&mListener) {}
    void SetUp() override { ASSERT_TRUE(mCore.Initialize()); }
    void TearDown() override { mCore.Shutdown(); }

    bool Pump(auto condition) { return PumpVarnNetUntil(mCore, condition); }
    void ConnectAndAccept()
    {
        ASSERT_TRUE(mCore.Connect("127.0.0.1", mServer.Port(), "R1"));
        ASSERT_TRUE(Pump([&] { return mServer.ConnectionCount() == 1; }));
        ASSERT_TRUE(mServer.Send(kAccept));
        ASSERT_TRUE(Pump([&] { return mListener.SawState(VARNNET_STATE_CONNECTED, VARNNET_REASON_NONE); }));
        ASSERT_TRUE(mServer.WaitForReceived(kConnected));
    }
    void Join(const std::string& uuid)
    {
        mServer.Send("{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"" + uuid +
                     "\"}\r\n");
    }

    FakeVotingServer mServer;
    VarnNetRecordingListener mListener;
    CVarnNetCore mCore;
};

TEST_F(VarnNetClientThreadedTest, AnAcceptedConnectionSendsTheConnectedMessageOnce)
{
    ConnectAndAccept();
    EXPECT_EQ(mServer.Received(), kConnected);
    EXPECT_EQ(mCore.GetReportedWebClientCount(), 0);
    ASSERT_GE(mListener.states.size(), 2u);
    EXPECT_EQ(mListener.states[0].oldState, VARNNET_STATE_SERVER_DISCONNECTED);
    EXPECT_EQ(mListener.states[0].newState, VARNNET_STATE_SERVER_CONNECTING);
    EXPECT_EQ(mListener.states[1].newState, VARNNET_STATE_CONNECTED);
    EXPECT_FALSE(mCore.Connect("127.0.0.1", mServer.Port(), "R2"));
    EXPECT_EQ(mCore.GetLastErrorCode(), VARNNET_ERROR_NOT_READY);
}

TEST_F(VarnNetClientThreadedTest, AFirstLineOtherThanConnectedRefusesAndClosesTheSocket)
{
    const char* firstLines[] = {"{\"status\":\"full\"}\r\n", "{}\r\n", "garbage\r\n",
                                "{\"status\":[\"connected\"]}\r\n"};
    int connection = 0;
    for (const char* line : firstLines)
    {
        mListener.states.clear();
        ASSERT_TRUE(mCore.Connect("127.0.0.1", mServer.Port(), "R1")) << line;
        ASSERT_TRUE(Pump([&] { return mServer.ConnectionCount() == connection + 1; })) << line;
        ++connection;
        ASSERT_TRUE(mServer.Send(line));
        ASSERT_TRUE(Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_REFUSED); }))
            << line;
        EXPECT_TRUE(mServer.WaitForClientClosed()) << line;
        EXPECT_EQ(mServer.Received(), "") << line;
    }
}

TEST_F(VarnNetClientThreadedTest, ConnectedInEpisodeGoesOnToInEpisode)
{
    mCore.SetInEpisode(true);
    ConnectAndAccept();
    EXPECT_TRUE(Pump([&] { return mCore.GetState() == VARNNET_STATE_IN_EPISODE; }));
}

TEST_F(VarnNetClientThreadedTest, LinesSplitAcrossReceivesArriveWholeAndInOrder)
{
    ConnectAndAccept();
    const std::string lines =
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"a\"}\r\n"
        "\n\r{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"b\"}\r"
        "{\"message_type\":\"cp_webclient_disconnect\",\"room_code\":\"R1\",\"uuid\":\"a\"}\r\n";
    ASSERT_TRUE(mServer.SendSplit(lines, 7, 2));
    ASSERT_TRUE(Pump([&] { return mListener.calls.size() == 3; }));
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"connect a", "connect b", "disconnect a"}));
}

TEST_F(VarnNetClientThreadedTest, ALineOverTheLimitEndsTheConnection)
{
    ConnectAndAccept();
    Join("a");
    ASSERT_TRUE(Pump([&] { return mCore.GetWebClientCount() == 1; }));
    const std::string longLine = "{\"x\":\"" + std::string(CVarnNetCore::kMaxLineBytes, 'y') + "\"}\r\n";
    mServer.Send(longLine);
    ASSERT_TRUE(
        Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST); }));
    EXPECT_TRUE(mServer.WaitForClientClosed());
    EXPECT_EQ(mCore.GetWebClientCount(), 1); // a lost connection keeps the list
}

TEST_F(VarnNetClientThreadedTest, AServiceThatClosesLeavesTheWebClientsListed)
{
    ConsoleCapture console;
    ConnectAndAccept();
    Join("a");
    ASSERT_TRUE(Pump([&] { return mCore.GetWebClientCount() == 1; }));
    mServer.CloseConnection();
    ASSERT_TRUE(
        Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST); }));
    EXPECT_EQ(mCore.GetWebClientCount(), 1);
    bool logged = false;
    for (const ConsoleCapture::Line& line : console.Lines())
    {
        logged = logged || line.text.find("recv() returned 0 bytes") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(VarnNetClientThreadedTest, PausingTwiceSendsOneMessage)
{
    ConnectAndAccept();
    EXPECT_TRUE(mCore.SetPause(true));
    EXPECT_TRUE(mCore.SetPause(true));
    const std::string pause =
        "{\"message_type\":\"cp_gameclient_pause\",\"pause\":\"true\",\"room_code\":\"R1\"}\n\r\n";
    ASSERT_TRUE(mServer.WaitForReceived(pause));
    mCore.KillRoom();
    ASSERT_TRUE(Pump([&] { return mCore.GetState() == VARNNET_STATE_SERVER_DISCONNECTED; }));
    ASSERT_TRUE(mServer.WaitForClientClosed()); // every byte sent has arrived by then
    EXPECT_EQ(mServer.Received(),
              kConnected + pause + "{\"message_type\":\"cp_gameclient_killroom\",\"room_code\":\"R1\"}\n\r\n");
}

TEST_F(VarnNetClientThreadedTest, AKilledRoomClosesOnlyOnceItsMessageHasGoneOut)
{
    ConnectAndAccept();
    Join("a");
    Join("b");
    ASSERT_TRUE(Pump([&] { return mCore.GetWebClientCount() == 2; }));
    mListener.calls.clear();
    ASSERT_TRUE(mCore.KillRoom());
    EXPECT_EQ(mCore.GetState(), VARNNET_STATE_SERVER_DISCONNECTING);
    EXPECT_EQ(mCore.GetQueuedMessages().size(), 1u);
    ASSERT_TRUE(Pump([&] { return mCore.GetState() == VARNNET_STATE_SERVER_DISCONNECTED; }));
    EXPECT_TRUE(mServer.WaitForReceived("cp_gameclient_killroom"));
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"disconnect a", "disconnect b"}));
    EXPECT_EQ(mCore.GetWebClientCount(), 0);
    EXPECT_TRUE(mServer.WaitForClientClosed());
    EXPECT_TRUE(Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_NONE); }));
}

TEST_F(VarnNetClientThreadedTest, AClientReconnectsAfterItsRoomWasKilled)
{
    ConnectAndAccept();
    ASSERT_TRUE(mCore.KillRoom());
    ASSERT_TRUE(Pump([&] { return mCore.GetState() == VARNNET_STATE_SERVER_DISCONNECTED; }));
    ASSERT_TRUE(mCore.Connect("127.0.0.1", mServer.Port(), "R1"));
    ASSERT_TRUE(Pump([&] { return mServer.ConnectionCount() == 2; }));
    ASSERT_TRUE(mServer.Send(kAccept));
    ASSERT_TRUE(Pump([&] { return mCore.GetState() == VARNNET_STATE_CONNECTED; }));
    EXPECT_TRUE(mServer.WaitForReceived(kConnected));
}

TEST_F(VarnNetClientThreadedTest, FailedLookupsAndConnectionsEndWithTheirReasons)
{
    ASSERT_TRUE(mCore.Connect("voting.example.invalid", 80, "R1")); // offline: names do not resolve
    EXPECT_TRUE(
        Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_LOOKUP_FAILED); }));

    uint16_t port = 0;
    const int listener = OpenLoopbackListener(port);
    ASSERT_GE(listener, 0);
    ::close(listener); // nothing listens there any more
    ASSERT_TRUE(Pump([&] { return mCore.Connect("127.0.0.1", port, "R1"); }));
    EXPECT_TRUE(
        Pump([&] { return mListener.SawState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECT_FAILED); }));
}

TEST_F(VarnNetClientThreadedTest, DestroyingAConnectedClientJoinsItsThreads)
{
    IVarnNet* core = nullptr;
    ASSERT_TRUE(VarnNetCreate(nullptr, &core));
    EXPECT_EQ(VarnNetGet(), core);
    ASSERT_TRUE(core->Initialize());
    ASSERT_TRUE(core->Connect("localhost", mServer.Port(), "R1"));
    ASSERT_TRUE(PumpVarnNetUntil(*core, [&] { return mServer.ConnectionCount() == 1; }));
    mServer.Send(kAccept);
    ASSERT_TRUE(PumpVarnNetUntil(*core, [&] { return core->GetState() == VARNNET_STATE_CONNECTED; }));
    const int started = winsock::GetStartupCount();
    EXPECT_TRUE(VarnNetDestroy(core));
    EXPECT_EQ(VarnNetGet(), nullptr);
    EXPECT_EQ(winsock::GetStartupCount(), started - 1);
    EXPECT_TRUE(mServer.WaitForClientClosed());
    EXPECT_FALSE(VarnNetDestroy(nullptr));
}

} // namespace
