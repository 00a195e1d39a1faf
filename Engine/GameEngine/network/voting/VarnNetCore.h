#pragma once

// The audience-voting client over one TCP connection per room. A connection has three threads of
// its own (connect, receive, send) and a record that owns them and the socket: the threads only
// read and write the socket, and the descriptor is closed by the main thread once they have all
// been joined, so that no thread ever uses a descriptor number that may have been reused. Ending a
// connection early (a refusal, a killed room, a new Connect, the client's destruction) stops its
// threads and shuts the socket down, which wakes a receive blocked on it. A connection that has
// been stopped can neither change the state nor queue lines any more: both happen under the event
// lock, which is where the stop is set too.
//
// What the threads bring (state changes, received lines) is queued as events and reaches the game
// in Update, on the main thread, which owns the web clients, the ballot and the totals.

#include "network/voting/VarnNet.h"
#include "network/voting/VarnNetBallot.h"
#include "network/voting/VarnNetWebClient.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace Json
{
class Value;
class Reader;
} // namespace Json

struct VarnNetConnection;

class CVarnNetCore final : public IVarnNet
{
public:
    // Caps on what the service can make the client hold.
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    static constexpr size_t kMaxWebClients = 10000;
    static constexpr int32_t kReceiveBufferSize = 4096;

    explicit CVarnNetCore(IVarnNetListener* listener);
    ~CVarnNetCore() override;

    bool Initialize() override;
    void Update() override;
    bool Connect(const char* host, uint16_t port, const char* roomCode) override;
    bool KillRoom() override;
    int32_t GetWebClientCount() override;
    IVarnNetWebClient* GetWebClient(int32_t index) override;
    IVarnNetWebClient* GetWebClientByID(const char* uuid) override;
    IVarnNetWebClient* GetWebClientByName(const char* name) override;
    int32_t GetLastErrorCode() override { return mLastError; }
    int32_t GetState() override { return mState.load(); }
    const char* GetStateName() override;
    bool SetPause(bool paused) override;
    bool IsPaused() override { return mPaused; }
    IVarnNetBallot* CreateBallot(const char* id) override;
    void DestroyBallot(IVarnNetBallot* ballot) override;
    bool PostBallot(IVarnNetBallot* ballot) override;
    bool PostBallotJSON(const char* text) override;
    bool CloseVote() override;
    String GetWebClientListJSON() override;
    String GetVotingResultsJSON() override;
    bool SetInEpisode(bool inEpisode) override;

    // Destroys the web clients without telling the listener, ends the connection (threads joined,
    // socket closed) and ends the socket library's start.
    void Shutdown();

    static const char* StateName(int32_t state);

    // Handles one received line as Update does (the tests and benchmarks feed lines through it).
    void HandleLine(const char* line, size_t length);
    // The last error is set by the handlers of join and feedback messages too.
    int32_t GetVoteTotal(int32_t id) const;
    size_t GetVoteTotalCount() const { return mVoteTotals.size(); }
    int32_t GetReportedWebClientCount() const { return mWebClientCount; }
    int32_t GetThumbsUpTotal() const { return mThumbsUp; }
    int32_t GetThumbsDownTotal() const { return mThumbsDown; }
    const CVarnNetBallot* GetCurrentBallot() const { return mBallot.get(); }
    // The messages waiting for the send thread, each with its CR LF.
    std::deque<std::string> GetQueuedMessages();
    // Sets the state as the protocol would (for tests that check the handlers without a service).
    void SetStateForTest(int32_t state) { SetState(state, VARNNET_REASON_NONE); }

    // The parsed ballot of a "cp_gameclient_postchoices" text; null when it is none.
    static std::unique_ptr<CVarnNetBallot> ParseBallotJSON(const char* text, size_t length);

private:
    friend struct VarnNetConnection;

    enum EventKind : int32_t
    {
        VARNNET_EVENT_CONNECT = 0,
        VARNNET_EVENT_STATE = 1,
        VARNNET_EVENT_MESSAGE = 2,
    };
    struct Event
    {
        explicit Event(EventKind eventKind) : kind(eventKind) {}
        EventKind kind;
        int32_t oldState = 0;
        int32_t newState = 0;
        int32_t reason = 0;
        std::string text; // the host of a connect event, the line of a message
        uint16_t port = 0;
    };
    using WebClientMap = std::map<std::string, std::unique_ptr<CVarnNetWebClient>>;

    // Main thread: queues the change and stores the state (nothing when it does not change).
    void SetState(int32_t state, int32_t reason);
    // A connection's thread: the same, unless that connection has been stopped.
    void SetStateFrom(VarnNetConnection* connection, int32_t state, int32_t reason);
    void SetStateLocked(int32_t state, int32_t reason);
    // A connection's receive thread: queues a line unless the connection has been stopped.
    void QueueLineFrom(VarnNetConnection* connection, const char* line, size_t length);
    bool PopEvent(Event& event);

    bool QueueSend(const std::string& text);
    bool SendMessage(const Json::Value& message);
    // The oldest message to send, copied; false when there is none.
    bool PeekSend(std::string& message);
    void PopSend();

    void StartConnection(const std::string& host, uint16_t port);
    // Starts the current connection's send thread once the service has accepted it; false when there
    // is no connection or the thread could not start.
    bool StartSending();
    // Stops the current connection (no more state changes nor lines from it) and wakes its threads.
    void StopConnection();
    // Joins the current connection's threads and closes its socket; with wait false only when they
    // have all ended.
    void FinishConnection(bool wait);
    void CloseKilledRoom();

    void HandleParsedLine(const Json::Value& root);
    void AcceptOrRefuse(const Json::Value& root);
    bool HandleWebClientConnect(const Json::Value& root);
    bool HandleWebClientFeedback(const Json::Value& root);
    bool HandleWebClientDisconnect(const Json::Value& root);
    bool HandleWebClientVote(const Json::Value& root);
    bool HandleWebClientCount(const Json::Value& root);
    bool HandleFeedbackTotals(const Json::Value& root);
    bool HandleVoteTotals(const Json::Value& root);
    void SendStateReply();
    // The room check every handler starts with.
    bool IsOwnRoom(const Json::Value& root) const;
    void RemoveVotes();
    void WritePropertyObjects(Json::Value& array, const std::string* idFilter) const;

    bool mInitialized = false;
    bool mPaused = false;
    int32_t mLastError = VARNNET_ERROR_NONE;
    IVarnNetListener* mpListener;
    std::atomic<int32_t> mState{VARNNET_STATE_SERVER_DISCONNECTED};

    CriticalSection mEventLock;
    std::deque<Event> mEvents;
    // The queue's length as of its last change (made under the lock), so that an idle update can
    // tell it empty without the lock.
    std::atomic<size_t> mEventCount{0};
    CriticalSection mSendLock;
    std::deque<std::string> mSendQueue;

    std::unique_ptr<VarnNetConnection> mConnection;
    std::string mRoomCode = "Disconnected";
    std::unique_ptr<CVarnNetBallot> mBallot;
    int32_t mWebClientCount = 0;
    int32_t mThumbsUp = 0;
    int32_t mThumbsDown = 0;
    bool mInEpisode = false;
    WebClientMap mWebClients;
    std::map<int32_t, int32_t> mVoteTotals;
    std::unique_ptr<Json::Reader> mReader;
};
