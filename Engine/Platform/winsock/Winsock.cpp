#include "winsock/Winsock.h"

#include "winsock/WinsockStandIn.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace winsock
{

namespace
{

std::atomic<int> gStartupCount{0};
std::atomic<bool> gOnline{false};
thread_local int tLastError = 0;

struct ErrnoRow
{
    int error;
    int wsa;
};

constexpr ErrnoRow kErrnoRows[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {EPIPE, WSAESHUTDOWN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {EHOSTDOWN, WSAEHOSTUNREACH},
};

struct LookupRow
{
    int error;
    int wsa;
};

constexpr LookupRow kLookupRows[] = {
    {EAI_NONAME, WSAHOST_NOT_FOUND},     {EAI_AGAIN, WSATRY_AGAIN},
    {EAI_FAIL, WSANO_RECOVERY},          {EAI_NODATA, WSANO_DATA},
    {EAI_SERVICE, WSATYPE_NOT_FOUND},    {EAI_FAMILY, WSAEAFNOSUPPORT},
    {EAI_SOCKTYPE, WSAESOCKTNOSUPPORT},  {EAI_BADFLAGS, WSAEINVAL},
    {EAI_MEMORY, WSA_NOT_ENOUGH_MEMORY}, {EAI_ADDRFAMILY, WSAHOST_NOT_FOUND},
};

// Sockets with a receive or send in progress, and how many. Windows lets one thread close a socket
// that another is blocked on; on POSIX the descriptor could be reused by the time the blocked call
// returns, so closesocket shuts the connection down (which ends those calls) and closes only once
// they have left.
struct SocketCalls
{
    std::mutex mutex;
    std::condition_variable left;
    std::unordered_map<int, int> inProgress;
};

SocketCalls& Calls()
{
    static SocketCalls calls;
    return calls;
}

class SocketCall
{
public:
    explicit SocketCall(int s) : mSocket(s)
    {
        SocketCalls& calls = Calls();
        std::lock_guard<std::mutex> lock(calls.mutex);
        ++calls.inProgress[mSocket];
    }
    ~SocketCall()
    {
        SocketCalls& calls = Calls();
        std::lock_guard<std::mutex> lock(calls.mutex);
        auto it = calls.inProgress.find(mSocket);
        if (--it->second == 0)
        {
            calls.inProgress.erase(it);
            calls.left.notify_all();
        }
    }
    SocketCall(const SocketCall&) = delete;
    SocketCall& operator=(const SocketCall&) = delete;

private:
    int mSocket;
};

int WsaErrorFromLookup(int code)
{
    if (code == EAI_SYSTEM)
        return WsaErrorFromErrno(errno);
    for (const LookupRow& row : kLookupRows)
    {
        if (row.error == code)
            return row.wsa;
    }
    return WSANO_RECOVERY;
}

int Fail(int wsa)
{
    tLastError = wsa;
    return SOCKET_ERROR;
}

bool Started()
{
    return gStartupCount.load() > 0;
}

// While offline a name resolves only as a numeric address or as the loopback name.
int OfflineLookup(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    addrinfo numeric{};
    if (hints != nullptr)
        numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    const char* address = node;
    if (node != nullptr && strcasecmp(node, "localhost") == 0)
        address = numeric.ai_family == AF_INET6 ? "::1" : "127.0.0.1";
    if (node != nullptr && address == node)
    {
        const int code = ::getaddrinfo(node, service, &numeric, result);
        return code == 0 ? 0 : WSAHOST_NOT_FOUND;
    }
    const int code = ::getaddrinfo(address, service, &numeric, result);
    return code == 0 ? 0 : WsaErrorFromLookup(code);
}

} // namespace

void SetNetworkOnline(bool online)
{
    gOnline.store(online);
}

bool IsNetworkOnline()
{
    return gOnline.load();
}

int GetStartupCount()
{
    return gStartupCount.load();
}

int WSAStartup(uint16_t version, WSADATA* data)
{
    const uint8_t major = static_cast<uint8_t>(version & 0xFF);
    if (data != nullptr)
    {
        data->wVersion = major >= 2 ? MakeVersion(2, 2) : version;
        data->wHighVersion = MakeVersion(2, 2);
    }
    if (major < 2)
        return WSAVERNOTSUPPORTED;
    gStartupCount.fetch_add(1);
    return 0;
}

int WSACleanup()
{
    int count = gStartupCount.load();
    while (count > 0 && !gStartupCount.compare_exchange_weak(count, count - 1))
    {
    }
    if (count <= 0)
        return Fail(WSANOTINITIALISED);
    return 0;
}

int WSAGetLastError()
{
    return tLastError;
}

int WsaErrorFromErrno(int error)
{
    if (error == 0)
        return 0;
    for (const ErrnoRow& row : kErrnoRows)
    {
        if (row.error == error)
            return row.wsa;
    }
    return WSAEINVAL;
}

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (result == nullptr)
        return WSAEFAULT;
    *result = nullptr;
    if (!Started())
        return WSANOTINITIALISED;
    int wsa;
    if (gOnline.load())
    {
        const int code = ::getaddrinfo(node, service, hints, result);
        wsa = code == 0 ? 0 : WsaErrorFromLookup(code);
    }
    else
    {
        wsa = OfflineLookup(node, service, hints, result);
    }
    if (wsa != 0)
        tLastError = wsa;
    return wsa;
}

void freeaddrinfo(addrinfo* list)
{
    if (list != nullptr)
        ::freeaddrinfo(list);
}

SOCKET socket(int family, int type, int protocol)
{
    if (!Started())
        return Fail(WSANOTINITIALISED);
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0)
        return Fail(WsaErrorFromErrno(errno));
    return s;
}

int connect(SOCKET s, const sockaddr* address, socklen_t length)
{
    int code;
    do
        code = ::connect(s, address, length);
    while (code < 0 && errno == EINTR);
    if (code < 0)
        return Fail(errno == EINTR ? WSAEINTR : WsaErrorFromErrno(errno));
    return 0;
}

int recv(SOCKET s, char* buffer, int length, int flags)
{
    if (length < 0)
        return Fail(WSAEINVAL);
    SocketCall call(s);
    ssize_t count;
    do
        count = ::recv(s, buffer, static_cast<size_t>(length), flags);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return Fail(WsaErrorFromErrno(errno));
    return static_cast<int>(count);
}

int send(SOCKET s, const char* buffer, int length, int flags)
{
    if (length < 0)
        return Fail(WSAEINVAL);
    SocketCall call(s);
    ssize_t count;
    do
        count = ::send(s, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return Fail(WsaErrorFromErrno(errno));
    return static_cast<int>(count);
}

int shutdown(SOCKET s, int how)
{
    if (s < 0)
        return Fail(WSAENOTSOCK);
    const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (how < SD_RECEIVE || how > SD_BOTH)
        return Fail(WSAEINVAL);
    if (::shutdown(s, kHow[how]) < 0)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}

int closesocket(SOCKET s)
{
    if (s < 0)
        return Fail(WSAENOTSOCK);
    ::shutdown(s, SHUT_RDWR);
    {
        SocketCalls& calls = Calls();
        std::unique_lock<std::mutex> lock(calls.mutex);
        calls.left.wait(lock, [&] { return calls.inProgress.find(s) == calls.inProgress.end(); });
    }
    if (::close(s) < 0)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}

} // namespace winsock
