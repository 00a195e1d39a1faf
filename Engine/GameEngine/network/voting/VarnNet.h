#pragma once

// The audience-voting client: one TCP connection to a voting service that hosts a room (named by a
// room code) which spectators join from their browsers as web clients. The game learns who joined
// and left, receives their feedback and votes, posts ballots and closes them. There is one client
// per process (VarnNetCreate, VarnNetGet, VarnNetDestroy); every operation runs on the main thread,
// and what the connection brings reaches the game inside Update, once per frame.

#include "core/text/String.h"

#include <cstdint>

enum VarnNetState : int32_t
{
    VARNNET_STATE_IDLE = 0,
    VARNNET_STATE_SERVER_CONNECTING = 1,
    VARNNET_STATE_CONNECTED = 2,
    VARNNET_STATE_IN_EPISODE = 3,
    VARNNET_STATE_VOTING = 4,
    VARNNET_STATE_SERVER_DISCONNECTING = 5,
    VARNNET_STATE_SERVER_DISCONNECTED = 6,
};

// Why a state changed (carried by the listener's OnStateChange).
enum VarnNetReason : int32_t
{
    VARNNET_REASON_NONE = 0,
    VARNNET_REASON_REFUSED = 2,        // the service's first line did not accept the connection
    VARNNET_REASON_CONNECT_FAILED = 3, // no resolved address could be connected
    VARNNET_REASON_LOOKUP_FAILED = 4,
    VARNNET_REASON_CONNECTION_LOST = 5, // a receive or send failed, the service closed, or a line was too long
};

enum VarnNetError : int32_t
{
    VARNNET_ERROR_NONE = 0,
    VARNNET_ERROR_NOT_READY = 1,     // the socket library did not start, Initialize twice, Connect refused
    VARNNET_ERROR_NOT_CONNECTED = 6, // the operation needs a state from 2 to 5
    VARNNET_ERROR_NOT_FOUND = 7,     // no such web client
    VARNNET_ERROR_VOTE_STATE = 8,    // PostBallot while voting, CloseVote while not
    VARNNET_ERROR_BAD_ARGUMENT = 9,  // null argument or index out of range
};

// Kinds of a web client's properties.
enum VarnNetPropertyKind : int32_t
{
    VARNNET_PROP_ROOM = 0,     // from the join message; never replaced nor removed
    VARNNET_PROP_VOTE = 1,     // from vote messages
    VARNNET_PROP_FEEDBACK = 2, // decimal counters summed over feedback messages
    VARNNET_PROP_GAME = 3,     // set by the game
};

// One spectator in the room, with named text properties.
class IVarnNetWebClient
{
public:
    // A copy of the property's value; the empty text when there is none.
    virtual String GetProperty(const char* name) = 0;
    // A property of kind VARNNET_PROP_GAME; a null value removes the property. False for a name the
    // join message gave, a removal of a property that does not exist, or a property over the limits.
    virtual bool SetProperty(const char* name, const char* value) = 0;
    // Removes every property of the kind; false (nothing removed) for VARNNET_PROP_ROOM.
    virtual bool RemovePropertiesOfKind(int32_t kind) = 0;
    // Every feedback counter becomes "0".
    virtual bool ResetCounters() = 0;
    virtual ~IVarnNetWebClient() = default;
};

class IVarnNetBallotChoice
{
public:
    // False when a field of that name exists (its value stays).
    virtual bool SetField(const char* name, const char* value) = 0;
    virtual ~IVarnNetBallotChoice() = default;
};

// A ballot: an id and the choices in the order they were added. The ballot owns its choices.
class IVarnNetBallot
{
public:
    virtual IVarnNetBallotChoice* AddChoice() = 0;
    virtual ~IVarnNetBallot() = default;
};

// What the game may be told; every callback runs on the main thread inside Update.
class IVarnNetListener
{
public:
    virtual void OnStateChange(int32_t oldState, int32_t newState, int32_t reason) = 0;
    virtual void OnWebClientConnect(IVarnNetWebClient* client) = 0;
    // The record is destroyed right after the call.
    virtual void OnWebClientDisconnect(IVarnNetWebClient* client) = 0;
    virtual void OnWebClientFeedback(IVarnNetWebClient* client) = 0;
    virtual void OnWebClientVote(IVarnNetWebClient* client) = 0;
    virtual ~IVarnNetListener() = default;
};

class IVarnNet
{
public:
    virtual bool Initialize() = 0;
    // Hands what the connection brought to the game and closes a killed room once its last message
    // has gone out. Never waits on the network.
    virtual void Update() = 0;
    // Accepted only once initialised, while disconnected; the connection starts at the next Update.
    virtual bool Connect(const char* host, uint16_t port, const char* roomCode) = 0;
    virtual bool KillRoom() = 0;
    virtual int32_t GetWebClientCount() = 0;
    virtual IVarnNetWebClient* GetWebClient(int32_t index) = 0;
    virtual IVarnNetWebClient* GetWebClientByID(const char* uuid) = 0;
    virtual IVarnNetWebClient* GetWebClientByName(const char* name) = 0;
    virtual int32_t GetLastErrorCode() = 0;
    virtual int32_t GetState() = 0;
    virtual const char* GetStateName() = 0;
    virtual bool SetPause(bool paused) = 0;
    virtual bool IsPaused() = 0;
    // A new empty ballot owned by the caller, who destroys it with DestroyBallot.
    virtual IVarnNetBallot* CreateBallot(const char* id) = 0;
    virtual void DestroyBallot(IVarnNetBallot* ballot) = 0;
    virtual bool PostBallot(IVarnNetBallot* ballot) = 0;
    // Posts a ready "cp_gameclient_postchoices" message text as it is.
    virtual bool PostBallotJSON(const char* text) = 0;
    virtual bool CloseVote() = 0;
    virtual String GetWebClientListJSON() = 0;
    virtual String GetVotingResultsJSON() = 0;
    virtual bool SetInEpisode(bool inEpisode) = 0;
    virtual ~IVarnNet() = default;
};

// Makes the process's client (listener may be null; it is not owned). The caller calls Initialize next.
bool VarnNetCreate(IVarnNetListener* listener, IVarnNet** out);
// Ends the client's connection (its threads joined) and destroys it; false for null.
bool VarnNetDestroy(IVarnNet* core);
IVarnNet* VarnNetGet();

// The engine's own client: made without a listener and initialised at start-up, destroyed at shutdown.
bool CreateEngineVarnNet();
void DestroyEngineVarnNet();
void UpdateEngineVarnNet();
