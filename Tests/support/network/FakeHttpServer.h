#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 (a port the system picks) for the network tests. It
// records every request with its header lines in the order and case they arrived, answers from
// routes the test sets up and can misbehave on purpose: answer late, trickle, cut the body short,
// reset or close the connection, or stay silent. Ranges are honoured or ignored per route, entity
// tags answer conditional requests with 304, redirects name "localhost:<port>", "Expect:
// 100-continue" is answered (or not) before the body is read. Every connection has a thread of its
// own; the destructor stops and joins them all.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct FakeHttpRequest
{
    std::string method;
    std::string target; // as sent, query included
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // as sent: order and case kept
    std::string body;                                         // chunked bodies are joined
    int connection = 0;                                       // 1 for the first connection accepted
    bool sawExpectContinue = false;

    // The value of the first header of that name, ignoring case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The header names in the order they came.
    std::vector<std::string> HeaderNames() const;
};

enum class FakeHttpFault
{
    None,
    Delay,    // waits delayMs before the answer
    Trickle,  // sends the body in pieces of trickleBytes, trickleDelayMs apart
    Truncate, // announces the whole body, sends truncateAt bytes of it, then closes
    Reset,    // sends truncateAt bytes of the answer (head included), then resets the connection
    Close,    // closes the connection without an answer
    Silence,  // never answers; holds the connection until the client or the server ends it
};

struct FakeHttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool honourRange = true; // "Range: bytes=N-" gives 206 with the rest (416 past the end)
    std::string etag;        // when set, sent quoted as "ETag"; a matching If-None-Match gives 304
    bool closeAfter = false; // "Connection: close" and the connection ends after the answer
    FakeHttpFault fault = FakeHttpFault::None;
    int delayMs = 0;
    size_t truncateAt = 0;
    size_t trickleBytes = 1;
    int trickleDelayMs = 1;
};

class FakeHttpServer
{
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    uint16_t Port() const { return mPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    // The answers of a target (matched whole, then without its query): each request takes the
    // next answer; the last one repeats. A target without a route is answered 404 "not found".
    void Route(const std::string& target, FakeHttpResponse response);
    void RouteSequence(const std::string& target, std::vector<FakeHttpResponse> responses);
    // The target is answered by the handler, called on the connection's thread with the request
    // (body included); it takes precedence over a fixed route of the same target.
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;
    void Handle(const std::string& target, Handler handler);
    // The target answers with `status` and a Location of "http://localhost:<port>" + to.
    void Redirect(const std::string& target, const std::string& to, int status = 302);
    // Whether "Expect: 100-continue" is answered with an interim 100 (default) before the body.
    void SetAnswerExpectContinue(bool answer) { mAnswerContinue = answer; }

    std::vector<FakeHttpRequest> Requests() const;
    size_t RequestCount() const;
    int ConnectionCount() const { return mConnections.load(); }
    // Waits (without a time limit of its own) until `count` requests have arrived.
    void WaitForRequests(size_t count) const;

private:
    void AcceptLoop();
    void Serve(int fd, int connection);
    bool ReadRequest(int fd, std::string& buffer, FakeHttpRequest& request);
    bool WaitReadable(int fd, int timeoutMs) const;               // false when stopping
    bool FillTo(int fd, std::string& buffer, size_t count) const; // reads until the buffer holds count bytes
    bool Pause(int ms) const;                                     // false when stopping
    FakeHttpResponse TakeResponse(const FakeHttpRequest& request);
    bool Answer(int fd, const FakeHttpRequest& request, const FakeHttpResponse& response);

    int mListenFd = -1;
    int mStopFd = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mConnections{0};
    std::atomic<bool> mAnswerContinue{true};
    mutable std::mutex mMutex;
    std::map<std::string, std::vector<FakeHttpResponse>> mRoutes;
    std::map<std::string, Handler> mHandlers;
    std::vector<FakeHttpRequest> mRequests;
    std::vector<std::thread> mThreads;
    std::thread mAcceptThread;
};
