#pragma once

// A voting service on 127.0.0.1 (a port the system picks) for the voting client's tests. It accepts
// connections one after another; the test sends scripted lines (whole, or split into pieces sent
// apart) to the latest connection, reads back every byte that connection received and can close
// it. Each connection's reader runs on a thread of its own; the destructor stops and joins them all.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeVotingServer
{
public:
    FakeVotingServer();
    ~FakeVotingServer();
    FakeVotingServer(const FakeVotingServer&) = delete;
    FakeVotingServer& operator=(const FakeVotingServer&) = delete;

    uint16_t Port() const { return mPort; }
    // Until `count` connections have been accepted; false after the time limit.
    bool WaitForConnections(int count, int timeoutMs = 5000);
    int ConnectionCount();

    // To the latest connection: the bytes as they are, or in pieces of `pieceBytes` a moment apart.
    bool Send(const std::string& bytes);
    bool SendSplit(const std::string& bytes, size_t pieceBytes, int pauseMs = 40);
    // Every byte the latest connection has received so far.
    std::string Received();
    // Until the latest connection has received a text holding `needle`; false after the time limit.
    bool WaitForReceived(const std::string& needle, int timeoutMs = 5000);
    // Until the client has ended the latest connection (its reader saw the end).
    bool WaitForClientClosed(int timeoutMs = 5000);
    // Closes the latest connection from the server's side.
    void CloseConnection();

private:
    struct Connection
    {
        int fd = -1;
        std::string received;
        bool clientClosed = false;
        std::thread reader;
    };
    void AcceptLoop();
    void ReadLoop(Connection* connection);
    Connection* Latest();

    int mListener = -1;
    uint16_t mPort = 0;
    bool mStopping = false;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::unique_ptr<Connection>> mConnections;
    std::thread mAcceptor;
};
