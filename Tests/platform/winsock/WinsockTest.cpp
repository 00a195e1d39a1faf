#include "winsock/Winsock.h"
#include "winsock/WinsockStandIn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{

// Starts the library for one test and ends it again.
struct WinsockSession
{
    WinsockSession() { EXPECT_EQ(winsock::WSAStartup(winsock::MakeVersion(2, 2), &data), 0); }
    ~WinsockSession() { winsock::WSACleanup(); }
    winsock::WSADATA data;
};

// A listening TCP socket on 127.0.0.1 at a port the system picks.
struct LoopbackListener
{
    LoopbackListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    uint16_t port = 0;
};

winsock::SOCKET ConnectTo(const char* host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (winsock::getaddrinfo(host, service.c_str(), &hints, &list) != 0)
        return winsock::INVALID_SOCKET;
    winsock::SOCKET s = winsock::socket(list->ai_family, list->ai_socktype, list->ai_protocol);
    if (s != winsock::INVALID_SOCKET && winsock::connect(s, list->ai_addr, list->ai_addrlen) != 0)
    {
        winsock::closesocket(s);
        s = winsock::INVALID_SOCKET;
    }
    winsock::freeaddrinfo(list);
    return s;
}

} // namespace

TEST(WinsockStandIn, SocketsNeedTheLibraryStarted)
{
    ASSERT_EQ(winsock::GetStartupCount(), 0);
    EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), winsock::INVALID_SOCKET);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSANOTINITIALISED);
    EXPECT_EQ(winsock::WSACleanup(), winsock::SOCKET_ERROR);

    winsock::WSADATA data;
    EXPECT_EQ(winsock::WSAStartup(winsock::MakeVersion(1, 1), &data), winsock::WSAVERNOTSUPPORTED);
    EXPECT_EQ(data.wHighVersion, winsock::MakeVersion(2, 2));
    EXPECT_EQ(winsock::GetStartupCount(), 0);
    {
        WinsockSession session;
        EXPECT_EQ(session.data.wVersion, winsock::MakeVersion(2, 2));
        const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(s, winsock::INVALID_SOCKET);
        EXPECT_EQ(winsock::closesocket(s), 0);
    }
    EXPECT_EQ(winsock::GetStartupCount(), 0);
}

TEST(WinsockStandIn, OfflineLookupsResolveOnlyNumericAddressesAndLocalhost)
{
    WinsockSession session;
    ASSERT_FALSE(winsock::IsNetworkOnline());
    struct Row
    {
        const char* host;
        int family;
        int code;
        const char* address; // the first address found, when it resolves
    };
    const Row rows[] = {
        {"127.0.0.1", AF_UNSPEC, 0, "127.0.0.1"},
        {"10.1.2.3", AF_INET, 0, "10.1.2.3"},
        {"localhost", AF_UNSPEC, 0, "127.0.0.1"},
        {"LocalHost", AF_INET, 0, "127.0.0.1"},
        {"localhost", AF_INET6, 0, "::1"},
        {"::1", AF_UNSPEC, 0, "::1"},
        {"example.com", AF_UNSPEC, winsock::WSAHOST_NOT_FOUND, nullptr},
        {"localhost.example.com", AF_UNSPEC, winsock::WSAHOST_NOT_FOUND, nullptr},
        {"", AF_UNSPEC, winsock::WSAHOST_NOT_FOUND, nullptr},
    };
    for (const Row& row : rows)
    {
        addrinfo hints{};
        hints.ai_family = row.family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* list = nullptr;
        EXPECT_EQ(winsock::getaddrinfo(row.host, "80", &hints, &list), row.code) << row.host;
        if (row.code != 0)
        {
            EXPECT_EQ(list, nullptr) << row.host;
            EXPECT_EQ(winsock::WSAGetLastError(), row.code) << row.host;
            continue;
        }
        ASSERT_NE(list, nullptr) << row.host;
        char text[INET6_ADDRSTRLEN] = {};
        if (list->ai_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, text, sizeof(text));
        else
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(list->ai_addr)->sin6_addr, text, sizeof(text));
        EXPECT_STREQ(text, row.address) << row.host;
        winsock::freeaddrinfo(list);
    }
}

TEST(WinsockStandIn, ErrnoMapsToWindowsSocketsCodes)
{
    const std::pair<int, int> rows[] = {
        {0, 0},
        {ECONNREFUSED, winsock::WSAECONNREFUSED},
        {ECONNRESET, winsock::WSAECONNRESET},
        {ETIMEDOUT, winsock::WSAETIMEDOUT},
        {ENOTCONN, winsock::WSAENOTCONN},
        {EBADF, winsock::WSAENOTSOCK},
        {EAGAIN, winsock::WSAEWOULDBLOCK},
        {EPIPE, winsock::WSAESHUTDOWN},
        {EHOSTUNREACH, winsock::WSAEHOSTUNREACH},
        {EDOM, winsock::WSAEINVAL},
    };
    for (const auto& [error, wsa] : rows)
        EXPECT_EQ(winsock::WsaErrorFromErrno(error), wsa) << error;
}

TEST(WinsockStandIn, RefusedConnectionReportsConnectionRefused)
{
    WinsockSession session;
    uint16_t port;
    {
        LoopbackListener closedSoon;
        port = closedSoon.port;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    ASSERT_EQ(winsock::getaddrinfo("localhost", std::to_string(port).c_str(), &hints, &list), 0);
    const winsock::SOCKET s = winsock::socket(list->ai_family, list->ai_socktype, list->ai_protocol);
    ASSERT_NE(s, winsock::INVALID_SOCKET);
    EXPECT_EQ(winsock::connect(s, list->ai_addr, list->ai_addrlen), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAECONNREFUSED);
    EXPECT_EQ(winsock::closesocket(s), 0);
    winsock::freeaddrinfo(list);
}

TEST(WinsockStandIn, SendAndReceiveOverLoopback)
{
    WinsockSession session;
    LoopbackListener listener;
    const winsock::SOCKET s = ConnectTo("127.0.0.1", listener.port);
    ASSERT_NE(s, winsock::INVALID_SOCKET);
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(winsock::send(s, "ping\r\n", 6, 0), 6);
    char buffer[16] = {};
    EXPECT_EQ(::recv(peer, buffer, 6, MSG_WAITALL), 6);
    EXPECT_STREQ(buffer, "ping\r\n");
    EXPECT_EQ(::send(peer, "pong", 4, 0), 4);
    char received[8] = {};
    EXPECT_EQ(winsock::recv(s, received, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(received, "pong");

    // The peer goes: the next receive sees the close, and sending to it fails without a signal.
    ::close(peer);
    EXPECT_EQ(winsock::recv(s, received, sizeof(received), 0), 0);
    int result = 0;
    for (int attempt = 0; attempt < 100 && result != winsock::SOCKET_ERROR; ++attempt)
        result = winsock::send(s, "x", 1, 0);
    EXPECT_EQ(result, winsock::SOCKET_ERROR);
    const int error = winsock::WSAGetLastError();
    EXPECT_TRUE(error == winsock::WSAECONNRESET || error == winsock::WSAESHUTDOWN) << error;
    EXPECT_EQ(winsock::closesocket(s), 0);
    EXPECT_EQ(winsock::closesocket(winsock::INVALID_SOCKET), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAENOTSOCK);
}

TEST(WinsockStandInThreaded, ClosingASocketWakesABlockedReceive)
{
    WinsockSession session;
    LoopbackListener listener;
    const winsock::SOCKET s = ConnectTo("localhost", listener.port);
    ASSERT_NE(s, winsock::INVALID_SOCKET);
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    std::atomic<int> received{1};
    std::atomic<long> receiverId{0};
    std::thread receiver([&] {
        char buffer[64];
        receiverId = syscall(SYS_gettid);
        received = winsock::recv(s, buffer, sizeof(buffer), 0);
    });
    // The peer stays open and silent: only the close can end the receive. Wait until the receiver
    // sleeps in the kernel (its state letter in /proc turns to S).
    while (receiverId == 0)
        std::this_thread::yield();
    const std::string statPath = "/proc/self/task/" + std::to_string(receiverId.load()) + "/stat";
    for (;;)
    {
        std::ifstream stat(statPath);
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S')
            break;
        std::this_thread::yield();
    }
    EXPECT_EQ(winsock::closesocket(s), 0);
    receiver.join();
    EXPECT_LE(received.load(), 0);
    ::close(peer);
}
