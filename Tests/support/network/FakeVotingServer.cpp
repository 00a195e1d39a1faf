#include "support/network/FakeVotingServer.h"

#include "support/network/LoopbackSockets.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeVotingServer::FakeVotingServer()
{
    mListener = OpenLoopbackListener(mPort);
    if (mListener >= 0)
        mAcceptor = std::thread(&FakeVotingServer::AcceptLoop, this);
}

FakeVotingServer::~FakeVotingServer()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        for (auto& connection : mConnections)
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
    }
    if (mAcceptor.joinable())
        mAcceptor.join();
    for (auto& connection : mConnections)
    {
        if (connection->reader.joinable())
            connection->reader.join();
        if (connection->fd >= 0)
            ::close(connection->fd);
    }
    if (mListener >= 0)
        ::close(mListener);
}

void FakeVotingServer::AcceptLoop()
{
    while (true)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                return;
        }
        pollfd entry{mListener, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const int fd = ::accept(mListener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mMutex);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->reader = std::thread(&FakeVotingServer::ReadLoop, this, connection.get());
        mConnections.push_back(std::move(connection));
        mChanged.notify_all();
    }
}

void FakeVotingServer::ReadLoop(Connection* connection)
{
    char buffer[4096];
    while (true)
    {
        const ssize_t count = ::recv(connection->fd, buffer, sizeof(buffer), 0);
        std::lock_guard<std::mutex> lock(mMutex);
        if (count <= 0)
        {
            connection->clientClosed = true;
            mChanged.notify_all();
            return;
        }
        connection->received.append(buffer, static_cast<size_t>(count));
        mChanged.notify_all();
    }
}

FakeVotingServer::Connection* FakeVotingServer::Latest()
{
    return mConnections.empty() ? nullptr : mConnections.back().get();
}

bool FakeVotingServer::WaitForConnections(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return static_cast<int>(mConnections.size()) >= count; });
}

int FakeVotingServer::ConnectionCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mConnections.size());
}

bool FakeVotingServer::Send(const std::string& bytes)
{
    int fd;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Connection* connection = Latest();
        if (connection == nullptr)
            return false;
        fd = connection->fd;
    }
    return SendAll(fd, bytes.data(), bytes.size());
}

bool FakeVotingServer::SendSplit(const std::string& bytes, size_t pieceBytes, int pauseMs)
{
    for (size_t at = 0; at < bytes.size(); at += pieceBytes)
    {
        if (!Send(bytes.substr(at, pieceBytes)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

std::string FakeVotingServer::Received()
{
    std::lock_guard<std::mutex> lock(mMutex);
    Connection* connection = Latest();
    return connection != nullptr ? connection->received : std::string();
}

bool FakeVotingServer::WaitForReceived(const std::string& needle, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        Connection* connection = Latest();
        return connection != nullptr && connection->received.find(needle) != std::string::npos;
    });
}

bool FakeVotingServer::WaitForClientClosed(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        Connection* connection = Latest();
        return connection != nullptr && connection->clientClosed;
    });
}

void FakeVotingServer::CloseConnection()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (Connection* connection = Latest())
        ::shutdown(connection->fd, SHUT_RDWR);
}
