// The voting client's life, its connection threads and the event and send queues. The messages
// themselves are in VarnNetProtocol.cpp.

#include "network/voting/VarnNetCore.h"

#include "core/diag/Diagnostics.h"
#include "core/thread/ScopedLock.h"
#include "network/voting/VarnNetLineFramer.h"
#include "os/Thread.h"
#include "winsock/Winsock.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace VarnNetConnections
{

constexpr const char* kLogCategory = "VarnNet";
constexpr size_t kThreadStackSize = 64 * 1024;
constexpr auto kThreadPass = std::chrono::milliseconds(16);

std::atomic<CVarnNetCore*> gInstance{nullptr};

bool IsLive(int32_t state)
{
    return state >= VARNNET_STATE_SERVER_CONNECTING && state <= VARNNET_STATE_SERVER_DISCONNECTING;
}

// A received line as the log shows it: control bytes become '?', so that the service cannot write
// line ends or terminal controls into the log.
std::string PrintableLine(const char* line, size_t length)
{
    std::string text(line, length);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

} // namespace VarnNetConnections

using namespace VarnNetConnections;

// One connection: its threads, its socket and whether it has been stopped.
struct VarnNetConnection
{
    CVarnNetCore* core = nullptr;
    std::string host;
    uint16_t port = 0;

    // Guards the socket value against a wake that would otherwise shut down a descriptor the connect
    // thread has just closed.
    std::mutex socketLock;
    winsock::SOCKET socket = winsock::INVALID_SOCKET;
    // Written under the core's event lock.
    std::atomic<bool> stopped{false};
    std::atomic<int> running{0};
    os::Thread connectThread;
    os::Thread receiveThread;
    os::Thread sendThread;

    bool Start(os::Thread& thread, void (*routine)(void*))
    {
        running.fetch_add(1);
        if (thread.CreateSuspended(routine, this, kThreadStackSize))
        {
            thread.Resume();
            return true;
        }
        running.fetch_sub(1);
        return false;
    }
    bool ShouldRun() const { return !stopped.load() && IsLive(core->GetState()); }
    void Wake()
    {
        std::lock_guard<std::mutex> lock(socketLock);
        if (socket != winsock::INVALID_SOCKET)
            winsock::shutdown(socket, winsock::SD_BOTH);
    }

    static void ConnectThread(void* argument);
    static void ReceiveThread(void* argument);
    static void SendThread(void* argument);
    void Receive();
    void Send();
    // Queues a line the framer released (the framer's sink).
    static void QueueReceivedLine(void* connection, const char* line, size_t length);
};

void VarnNetConnection::ConnectThread(void* argument)
{
    auto* connection = static_cast<VarnNetConnection*>(argument);
    CVarnNetCore* core = connection->core;
    char portText[8];
    std::snprintf(portText, sizeof(portText), "%u", static_cast<unsigned>(connection->port));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    const int lookup = winsock::getaddrinfo(connection->host.c_str(), portText, &hints, &addresses);
    if (lookup != 0)
    {
        EngineLog(LogLevel::Report, kLogCategory, "getaddrinfo failed: %d\n", lookup);
        core->SetStateFrom(connection, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_LOOKUP_FAILED);
        connection->running.fetch_sub(1);
        return;
    }
    bool connected = false;
    for (addrinfo* address = addresses; address != nullptr && !connected; address = address->ai_next)
    {
        winsock::SOCKET s;
        {
            std::lock_guard<std::mutex> lock(connection->socketLock);
            if (connection->stopped.load())
                break;
            s = winsock::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
            connection->socket = s;
        }
        if (s == winsock::INVALID_SOCKET)
        {
            EngineLog(LogLevel::Report, kLogCategory, "Error at socket(): %ld\n",
                      static_cast<long>(winsock::WSAGetLastError()));
            continue;
        }
        if (winsock::connect(s, address->ai_addr, address->ai_addrlen) == 0)
        {
            connected = true;
            break;
        }
        std::lock_guard<std::mutex> lock(connection->socketLock);
        connection->socket = winsock::INVALID_SOCKET;
        winsock::closesocket(s);
    }
    winsock::freeaddrinfo(addresses);
    if (!connected)
        core->SetStateFrom(connection, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECT_FAILED);
    else if (!connection->stopped.load() && !connection->Start(connection->receiveThread, &ReceiveThread))
        core->SetStateFrom(connection, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST);
    connection->running.fetch_sub(1);
}

void VarnNetConnection::ReceiveThread(void* argument)
{
    auto* connection = static_cast<VarnNetConnection*>(argument);
    connection->Receive();
    EngineLog(LogLevel::Diagnostic, kLogCategory, "RxThread: Completed\n");
    connection->running.fetch_sub(1);
}

void VarnNetConnection::SendThread(void* argument)
{
    auto* connection = static_cast<VarnNetConnection*>(argument);
    connection->Send();
    EngineLog(LogLevel::Diagnostic, kLogCategory, "TxThread: Completed\n");
    connection->running.fetch_sub(1);
}

void VarnNetConnection::QueueReceivedLine(void* connection, const char* line, size_t length)
{
    auto* self = static_cast<VarnNetConnection*>(connection);
    self->core->QueueLineFrom(self, line, length);
}

void VarnNetConnection::Receive()
{
    char buffer[CVarnNetCore::kReceiveBufferSize];
    VarnNetLineFramer framer(CVarnNetCore::kMaxLineBytes);
    while (true)
    {
        std::this_thread::sleep_for(kThreadPass);
        if (!ShouldRun())
            return;
        const int count = winsock::recv(socket, buffer, sizeof(buffer), 0);
        if (!ShouldRun())
            return;
        if (count <= 0)
        {
            if (count == 0)
                EngineLog(LogLevel::Report, kLogCategory,
                          "ServerRxThread: recv() returned 0 bytes - Connection closed\n");
            else
                EngineLog(LogLevel::Report, kLogCategory, "ServerRxThread: recv() failed (%d)\n",
                          winsock::WSAGetLastError());
            core->SetStateFrom(this, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST);
            return;
        }
        if (!framer.Feed(buffer, static_cast<size_t>(count), &QueueReceivedLine, this))
            break;
    }
    EngineLog(LogLevel::Report, kLogCategory, "ServerRxThread: a line longer than %zu bytes - Connection closed\n",
              CVarnNetCore::kMaxLineBytes);
    core->SetStateFrom(this, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST);
    Wake();
}

// One message per pass; it stays queued until every byte has been handed to the socket, so an empty
// queue means everything queued has gone out.
void VarnNetConnection::Send()
{
    std::string message;
    while (true)
    {
        std::this_thread::sleep_for(kThreadPass);
        if (!ShouldRun())
            return;
        if (!core->PeekSend(message))
            continue;
        size_t shown = message.size();
        while (shown > 0 && (message[shown - 1] == '\r' || message[shown - 1] == '\n'))
            --shown;
        EngineLog(LogLevel::Diagnostic, kLogCategory, "Tx-Msg: %s\n", PrintableLine(message.data(), shown).c_str());
        size_t sent = 0;
        while (sent < message.size())
        {
            const int count = winsock::send(socket, message.data() + sent, static_cast<int>(message.size() - sent), 0);
            if (count <= 0)
            {
                EngineLog(LogLevel::Report, kLogCategory, "TxThread: send() failed (%d)\n", winsock::WSAGetLastError());
                core->SetStateFrom(this, VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST);
                Wake();
                return;
            }
            sent += static_cast<size_t>(count);
        }
        core->PopSend();
    }
}

CVarnNetCore::CVarnNetCore(IVarnNetListener* listener) : mpListener(listener), mReader(std::make_unique<Json::Reader>())
{
}

CVarnNetCore::~CVarnNetCore()
{
    if (mConnection != nullptr)
    {
        StopConnection();
        FinishConnection(true);
    }
}

bool CVarnNetCore::Initialize()
{
    if (mInitialized)
    {
        mLastError = VARNNET_ERROR_NOT_READY;
        return false;
    }
    winsock::WSADATA data;
    if (winsock::WSAStartup(winsock::MakeVersion(2, 2), &data) != 0)
    {
        mLastError = VARNNET_ERROR_NOT_READY;
        return false;
    }
    mInitialized = true;
    mLastError = VARNNET_ERROR_NONE;
    return true;
}

void CVarnNetCore::Shutdown()
{
    mWebClients.clear();
    if (mConnection != nullptr)
    {
        StopConnection();
        FinishConnection(true);
    }
    if (mInitialized)
    {
        winsock::WSACleanup();
        mInitialized = false;
    }
}

void CVarnNetCore::Update()
{
    Event event(VARNNET_EVENT_STATE);
    while (PopEvent(event))
    {
        switch (event.kind)
        {
        case VARNNET_EVENT_CONNECT: StartConnection(event.text, event.port); break;
        case VARNNET_EVENT_STATE:
            if (mpListener != nullptr)
                mpListener->OnStateChange(event.oldState, event.newState, event.reason);
            break;
        case VARNNET_EVENT_MESSAGE: HandleLine(event.text.data(), event.text.size()); break;
        }
    }
    if (mState.load() == VARNNET_STATE_SERVER_DISCONNECTING)
        CloseKilledRoom();
    if (mConnection != nullptr && !IsLive(mState.load()))
        FinishConnection(false);
}

void CVarnNetCore::CloseKilledRoom()
{
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    if (!mSendQueue.empty())
        return;
    if (mpListener != nullptr)
        for (auto& [uuid, client] : mWebClients)
            mpListener->OnWebClientDisconnect(client.get());
    SetState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_NONE);
    StopConnection();
    mWebClients.clear();
}

bool CVarnNetCore::Connect(const char* host, uint16_t port, const char* roomCode)
{
    const int32_t state = mState.load();
    if (!mInitialized || (state != VARNNET_STATE_IDLE && state != VARNNET_STATE_SERVER_DISCONNECTED))
    {
        mLastError = VARNNET_ERROR_NOT_READY;
        return false;
    }
    // The lines of an earlier connection that have not been handled yet belong to it alone.
    StopConnection();
    mRoomCode = roomCode != nullptr ? roomCode : "";
    SetState(VARNNET_STATE_SERVER_CONNECTING, VARNNET_REASON_NONE);
    Event event(VARNNET_EVENT_CONNECT);
    event.text = host != nullptr ? host : "";
    event.port = port;
    mEventLock.Enter();
    ScopedLock guard(&mEventLock);
    mEvents.push_back(std::move(event));
    mEventCount.store(mEvents.size(), std::memory_order_release);
    return true;
}

void CVarnNetCore::StartConnection(const std::string& host, uint16_t port)
{
    FinishConnection(true);
    auto connection = std::make_unique<VarnNetConnection>();
    connection->core = this;
    connection->host = host;
    connection->port = port;
    if (!connection->Start(connection->connectThread, &VarnNetConnection::ConnectThread))
    {
        SetState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECT_FAILED);
        return;
    }
    mConnection = std::move(connection);
}

bool CVarnNetCore::StartSending()
{
    return mConnection != nullptr && mConnection->Start(mConnection->sendThread, &VarnNetConnection::SendThread);
}

void CVarnNetCore::StopConnection()
{
    {
        mEventLock.Enter();
        ScopedLock guard(&mEventLock);
        if (mConnection != nullptr)
            mConnection->stopped.store(true);
        for (auto it = mEvents.begin(); it != mEvents.end();)
            it = it->kind == VARNNET_EVENT_MESSAGE ? mEvents.erase(it) : std::next(it);
        mEventCount.store(mEvents.size(), std::memory_order_release);
    }
    if (mConnection != nullptr)
        mConnection->Wake();
}

void CVarnNetCore::FinishConnection(bool wait)
{
    if (mConnection == nullptr || (!wait && mConnection->running.load() != 0))
        return;
    VarnNetConnection& connection = *mConnection;
    connection.stopped.store(true);
    connection.Wake();
    // The connect thread starts the receive thread: once it has been joined, that thread is known.
    connection.connectThread.Join();
    connection.receiveThread.Join();
    connection.sendThread.Join();
    if (connection.socket != winsock::INVALID_SOCKET)
        winsock::closesocket(connection.socket);
    mConnection.reset();
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    mSendQueue.clear();
}

void CVarnNetCore::SetState(int32_t state, int32_t reason)
{
    mEventLock.Enter();
    ScopedLock guard(&mEventLock);
    SetStateLocked(state, reason);
}

void CVarnNetCore::SetStateFrom(VarnNetConnection* connection, int32_t state, int32_t reason)
{
    mEventLock.Enter();
    ScopedLock guard(&mEventLock);
    if (!connection->stopped.load())
        SetStateLocked(state, reason);
}

void CVarnNetCore::SetStateLocked(int32_t state, int32_t reason)
{
    const int32_t old = mState.load();
    if (old == state)
        return;
    Event event(VARNNET_EVENT_STATE);
    event.oldState = old;
    event.newState = state;
    event.reason = reason;
    mEvents.push_back(std::move(event));
    mEventCount.store(mEvents.size(), std::memory_order_release);
    mState.store(state);
}

void CVarnNetCore::QueueLineFrom(VarnNetConnection* connection, const char* line, size_t length)
{
    EngineLog(LogLevel::Diagnostic, kLogCategory, "Rx-Msg: %s\n", PrintableLine(line, length).c_str());
    Event event(VARNNET_EVENT_MESSAGE);
    event.text.assign(line, length);
    mEventLock.Enter();
    ScopedLock guard(&mEventLock);
    if (!connection->stopped.load())
        mEvents.push_back(std::move(event));
    mEventCount.store(mEvents.size(), std::memory_order_release);
}

bool CVarnNetCore::PopEvent(Event& event)
{
    // The update asks every frame: an empty queue is told without the lock, and an event queued
    // while this looks is popped by the next update.
    if (mEventCount.load(std::memory_order_acquire) == 0)
        return false;
    mEventLock.Enter();
    ScopedLock guard(&mEventLock);
    if (mEvents.empty())
        return false;
    event = std::move(mEvents.front());
    mEvents.pop_front();
    mEventCount.store(mEvents.size(), std::memory_order_release);
    return true;
}

bool CVarnNetCore::QueueSend(const std::string& text)
{
    if (!IsLive(mState.load()) || mState.load() == VARNNET_STATE_SERVER_CONNECTING)
    {
        mLastError = VARNNET_ERROR_NOT_CONNECTED;
        return false;
    }
    std::string record;
    record.reserve(text.size() + 2);
    record.append(text).append("\r\n");
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    mSendQueue.push_back(std::move(record));
    return true;
}

bool CVarnNetCore::PeekSend(std::string& message)
{
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    if (mSendQueue.empty())
        return false;
    message = mSendQueue.front();
    return true;
}

std::deque<std::string> CVarnNetCore::GetQueuedMessages()
{
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    return mSendQueue;
}

void CVarnNetCore::PopSend()
{
    mSendLock.Enter();
    ScopedLock guard(&mSendLock);
    if (!mSendQueue.empty())
        mSendQueue.pop_front();
}

bool CVarnNetCore::KillRoom()
{
    const int32_t state = mState.load();
    if (state < VARNNET_STATE_CONNECTED || state > VARNNET_STATE_SERVER_DISCONNECTING)
    {
        mLastError = VARNNET_ERROR_NOT_CONNECTED;
        return false;
    }
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_gameclient_killroom";
    message["room_code"] = mRoomCode;
    SendMessage(message);
    SetState(VARNNET_STATE_SERVER_DISCONNECTING, VARNNET_REASON_NONE);
    return true;
}

int32_t CVarnNetCore::GetWebClientCount()
{
    return static_cast<int32_t>(mWebClients.size());
}

IVarnNetWebClient* CVarnNetCore::GetWebClient(int32_t index)
{
    if (index < 0 || index >= GetWebClientCount())
    {
        mLastError = VARNNET_ERROR_BAD_ARGUMENT;
        return nullptr;
    }
    auto it = mWebClients.begin();
    std::advance(it, index);
    mLastError = VARNNET_ERROR_NONE;
    return it->second.get();
}

IVarnNetWebClient* CVarnNetCore::GetWebClientByID(const char* uuid)
{
    auto it = uuid != nullptr ? mWebClients.find(uuid) : mWebClients.end();
    if (it == mWebClients.end())
    {
        mLastError = VARNNET_ERROR_NOT_FOUND;
        return nullptr;
    }
    mLastError = VARNNET_ERROR_NONE;
    return it->second.get();
}

IVarnNetWebClient* CVarnNetCore::GetWebClientByName(const char* name)
{
    if (name == nullptr)
    {
        mLastError = VARNNET_ERROR_BAD_ARGUMENT;
        return nullptr;
    }
    for (auto& [uuid, client] : mWebClients)
    {
        const std::string* value = client->FindProperty("name");
        if (value != nullptr && *value == name)
        {
            mLastError = VARNNET_ERROR_NONE;
            return client.get();
        }
    }
    mLastError = VARNNET_ERROR_NOT_FOUND;
    return nullptr;
}

const char* CVarnNetCore::StateName(int32_t state)
{
    static const char* const kNames[] = {
        "VARNNET_STATE_IDLE",
        "VARNNET_STATE_SERVER_CONNECTING",
        "VARNNET_STATE_CONNECTED",
        "VARNNET_STATE_IN_EPISODE",
        "VARNNET_STATE_VOTING",
        "VARNNET_STATE_SERVER_DISCONNECTING",
        "VARNNET_STATE_SERVER_DISCONNECTED",
    };
    return state >= 0 && state <= VARNNET_STATE_SERVER_DISCONNECTED ? kNames[state] : "UNKNOWN";
}

const char* CVarnNetCore::GetStateName()
{
    return StateName(mState.load());
}

bool CVarnNetCore::SetPause(bool paused)
{
    if (paused == mPaused)
        return true;
    mPaused = paused;
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_gameclient_pause";
    message["pause"] = paused ? "true" : "false";
    message["room_code"] = mRoomCode;
    return SendMessage(message);
}

IVarnNetBallot* CVarnNetCore::CreateBallot(const char* id)
{
    return new (std::nothrow) CVarnNetBallot(id != nullptr ? id : "");
}

void CVarnNetCore::DestroyBallot(IVarnNetBallot* ballot)
{
    delete ballot;
}

bool CVarnNetCore::CloseVote()
{
    const int32_t state = mState.load();
    if (state < VARNNET_STATE_CONNECTED || state > VARNNET_STATE_SERVER_DISCONNECTING)
    {
        mLastError = VARNNET_ERROR_NOT_CONNECTED;
        return false;
    }
    if (state != VARNNET_STATE_VOTING)
    {
        mLastError = VARNNET_ERROR_VOTE_STATE;
        return false;
    }
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_gameclient_closevote";
    message["room_code"] = mRoomCode;
    SendMessage(message);
    SetState(mInEpisode ? VARNNET_STATE_IN_EPISODE : VARNNET_STATE_CONNECTED, VARNNET_REASON_NONE);
    return true;
}

bool CVarnNetCore::SetInEpisode(bool inEpisode)
{
    mInEpisode = inEpisode;
    const int32_t state = mState.load();
    if (inEpisode && state == VARNNET_STATE_CONNECTED)
        SetState(VARNNET_STATE_IN_EPISODE, VARNNET_REASON_NONE);
    else if (!inEpisode && state == VARNNET_STATE_IN_EPISODE)
        SetState(VARNNET_STATE_CONNECTED, VARNNET_REASON_NONE);
    return true;
}

bool VarnNetCreate(IVarnNetListener* listener, IVarnNet** out)
{
    auto* core = new (std::nothrow) CVarnNetCore(listener);
    if (core != nullptr && core->GetLastErrorCode() != VARNNET_ERROR_NONE)
    {
        delete core;
        core = nullptr;
    }
    gInstance.store(core);
    if (out != nullptr)
        *out = core;
    return core != nullptr;
}

bool VarnNetDestroy(IVarnNet* core)
{
    if (core == nullptr)
        return false;
    auto* client = static_cast<CVarnNetCore*>(core);
    // Nobody finds the client once its destruction has begun.
    CVarnNetCore* expected = client;
    gInstance.compare_exchange_strong(expected, nullptr);
    client->Shutdown();
    delete client;
    return true;
}

IVarnNet* VarnNetGet()
{
    return gInstance.load();
}

bool CreateEngineVarnNet()
{
    IVarnNet* core = nullptr;
    if (VarnNetGet() == nullptr && VarnNetCreate(nullptr, &core))
        core->Initialize();
    return true;
}

void DestroyEngineVarnNet()
{
    VarnNetDestroy(VarnNetGet());
}

void UpdateEngineVarnNet()
{
    if (IVarnNet* core = VarnNetGet())
        core->Update();
}
