#pragma once

// The Windows Sockets calls the audience-voting client makes, over POSIX sockets. A socket is a
// plain descriptor; the names and results are those the client relies on: WSAStartup before use,
// SOCKET_ERROR and INVALID_SOCKET on failure with the reason from WSAGetLastError (errno mapped to
// the Windows Sockets codes), and closesocket that wakes a thread blocked in recv on the same
// socket (it shuts the connection down, lets the blocked calls leave, then closes the descriptor,
// so that no other thread is still using its number when it is reused).
//
// Address lookups follow the platform's network switch (winsock/WinsockStandIn.h): while offline,
// which is the default, only numeric addresses and "localhost" resolve, so that a run of the
// engine never reaches the network unless it is asked to.

#include <cstddef>
#include <cstdint>

#include <netdb.h>
#include <sys/socket.h>

namespace winsock
{

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr uint16_t MakeVersion(uint8_t major, uint8_t minor)
{
    return static_cast<uint16_t>(major | (minor << 8));
}

// The Windows Sockets error codes the stand-in reports.
enum WsaError : int
{
    WSA_NOT_ENOUGH_MEMORY = 8,
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSATYPE_NOT_FOUND = 10109,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

struct WSADATA
{
    uint16_t wVersion = 0;
    uint16_t wHighVersion = 0;
};

// Starts the library for the caller (counted); 0 on success, WSAVERNOTSUPPORTED for a version
// below 2.0 (the data then names 2.2 as the highest version).
int WSAStartup(uint16_t version, WSADATA* data);
// Ends one start; SOCKET_ERROR (WSANOTINITIALISED) when none is left.
int WSACleanup();

// The reason of the calling thread's last failed call.
int WSAGetLastError();
// The Windows Sockets code of an errno value (WSAEINVAL for values it does not know, 0 for 0).
int WsaErrorFromErrno(int error);

// 0 or a Windows Sockets error code (WSAHOST_NOT_FOUND for a name refused while offline).
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
void freeaddrinfo(addrinfo* list);

// INVALID_SOCKET on failure (WSANOTINITIALISED before WSAStartup).
SOCKET socket(int family, int type, int protocol);
int connect(SOCKET s, const sockaddr* address, socklen_t length);
// Bytes received, 0 when the peer closed, SOCKET_ERROR on failure. Interrupted calls are retried.
int recv(SOCKET s, char* buffer, int length, int flags);
// Bytes sent (possibly fewer than asked), SOCKET_ERROR on failure; never raises SIGPIPE.
int send(SOCKET s, const char* buffer, int length, int flags);
// Shuts one or both directions down (SD_RECEIVE, SD_SEND, SD_BOTH): a recv or send blocked on the
// socket returns, and a connect in progress gives up. The descriptor stays open.
inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;
int shutdown(SOCKET s, int how);
// Shuts both directions down (a recv or send blocked on the socket returns), waits for those calls
// to leave and closes the descriptor.
int closesocket(SOCKET s);

} // namespace winsock
