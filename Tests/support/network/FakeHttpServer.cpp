#include "support/network/FakeHttpServer.h"

#include "support/network/LoopbackSockets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr size_t kMaxHeadBytes = 1 << 20;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

const char* ReasonOf(int status)
{
    switch (status)
    {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

std::string FakeHttpRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
    {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

bool FakeHttpRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> FakeHttpRequest::HeaderNames() const
{
    std::vector<std::string> names;
    for (const auto& header : headers)
        names.push_back(header.first);
    return names;
}

FakeHttpServer::FakeHttpServer()
{
    mStopFd = eventfd(0, EFD_CLOEXEC);
    mListenFd = OpenLoopbackListener(mPort);
    if (mListenFd >= 0)
        mAcceptThread = std::thread([this] { AcceptLoop(); });
}

FakeHttpServer::~FakeHttpServer()
{
    mStopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mStopFd, &one, sizeof(one));
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        threads.swap(mThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
    if (mListenFd >= 0)
        close(mListenFd);
    close(mStopFd);
}

std::string FakeHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

void FakeHttpServer::Route(const std::string& target, FakeHttpResponse response)
{
    RouteSequence(target, {std::move(response)});
}

void FakeHttpServer::RouteSequence(const std::string& target, std::vector<FakeHttpResponse> responses)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRoutes[target] = std::move(responses);
}

void FakeHttpServer::Handle(const std::string& target, Handler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHandlers[target] = std::move(handler);
}

void FakeHttpServer::Redirect(const std::string& target, const std::string& to, int status)
{
    FakeHttpResponse response;
    response.status = status;
    response.headers.push_back({"Location", "http://localhost:" + std::to_string(mPort) + to});
    Route(target, response);
}

std::vector<FakeHttpRequest> FakeHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

size_t FakeHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests.size();
}

void FakeHttpServer::WaitForRequests(size_t count) const
{
    while (RequestCount() < count && !mStopping)
        Pause(1);
}

bool FakeHttpServer::WaitReadable(int fd, int timeoutMs) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {mStopFd, POLLIN, 0}};
    for (;;)
    {
        const int ready = poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (mStopping || (fds[1].revents & POLLIN) != 0)
            return false;
        return ready > 0;
    }
}

bool FakeHttpServer::Pause(int ms) const
{
    pollfd stop{mStopFd, POLLIN, 0};
    int ready;
    do
        ready = poll(&stop, 1, ms);
    while (ready < 0 && errno == EINTR);
    return !mStopping && ready == 0;
}

void FakeHttpServer::AcceptLoop()
{
    while (WaitReadable(mListenFd, -1))
    {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Heads and bodies go out in separate sends: without this, each answer would wait for the
        // client's delayed acknowledgement.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        const int connection = ++mConnections;
        std::lock_guard<std::mutex> lock(mMutex);
        mThreads.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

bool FakeHttpServer::FillTo(int fd, std::string& buffer, size_t count) const
{
    char chunk[16384];
    while (buffer.size() < count)
    {
        if (!WaitReadable(fd, -1))
            return false;
        const ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

bool FakeHttpServer::ReadRequest(int fd, std::string& buffer, FakeHttpRequest& request)
{
    char chunk[16384];
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
    {
        if (buffer.size() > kMaxHeadBytes || !WaitReadable(fd, -1))
            return false;
        const ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(got));
    }
    const std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + 4);

    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.rfind(' ');
    if (space1 == std::string::npos || space2 == space1)
        return false;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.version = requestLine.substr(space2 + 1);
    while (lineEnd != std::string::npos)
    {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            request.headers.push_back({line, ""});
        else
            request.headers.push_back({line.substr(0, colon), Trim(line.substr(colon + 1))});
    }

    if (Lower(request.Header("Expect")) == "100-continue")
    {
        request.sawExpectContinue = true;
        if (mAnswerContinue)
        {
            const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
            SendAll(fd, interim.data(), interim.size());
        }
    }
    if (Lower(request.Header("Transfer-Encoding")) == "chunked")
    {
        for (;;)
        {
            size_t sizeEnd;
            while ((sizeEnd = buffer.find("\r\n")) == std::string::npos)
            {
                if (!FillTo(fd, buffer, buffer.size() + 1))
                    return false;
            }
            const size_t size = std::stoul(buffer.substr(0, sizeEnd), nullptr, 16);
            buffer.erase(0, sizeEnd + 2);
            if (!FillTo(fd, buffer, size + 2))
                return false;
            request.body.append(buffer, 0, size);
            buffer.erase(0, size + 2);
            if (size == 0)
                break;
        }
    }
    else
    {
        const std::string length = request.Header("Content-Length");
        const size_t size = length.empty() ? 0 : std::stoul(length);
        if (!FillTo(fd, buffer, size))
            return false;
        request.body = buffer.substr(0, size);
        buffer.erase(0, size);
    }
    return true;
}

FakeHttpResponse FakeHttpServer::TakeResponse(const FakeHttpRequest& request)
{
    const std::string& target = request.target;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mHandlers.find(target);
        if (found == mHandlers.end())
            found = mHandlers.find(target.substr(0, target.find('?')));
        if (found != mHandlers.end())
            handler = found->second;
    }
    if (handler)
        return handler(request);
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mRoutes.find(target);
    if (it == mRoutes.end())
        it = mRoutes.find(target.substr(0, target.find('?')));
    if (it == mRoutes.end() || it->second.empty())
    {
        FakeHttpResponse missing;
        missing.status = 404;
        missing.body = "not found";
        return missing;
    }
    FakeHttpResponse response = it->second.front();
    if (it->second.size() > 1)
        it->second.erase(it->second.begin());
    return response;
}

bool FakeHttpServer::Answer(int fd, const FakeHttpRequest& request, const FakeHttpResponse& planned)
{
    FakeHttpResponse response = planned;
    if (response.fault == FakeHttpFault::Close)
        return false;
    if (response.fault == FakeHttpFault::Silence)
    {
        char sink[4096];
        while (WaitReadable(fd, -1) && recv(fd, sink, sizeof(sink), 0) > 0)
        {
        }
        return false;
    }
    if (response.fault == FakeHttpFault::Delay && !Pause(response.delayMs))
        return false;

    std::vector<std::pair<std::string, std::string>> headers = response.headers;
    std::string body = response.body;
    int status = response.status;
    if (!response.etag.empty())
    {
        const std::string quoted = "\"" + response.etag + "\"";
        headers.push_back({"ETag", quoted});
        if (request.Header("If-None-Match") == quoted)
        {
            status = 304;
            body.clear();
        }
    }
    const std::string range = request.Header("Range");
    if (status == 200 && response.honourRange && range.rfind("bytes=", 0) == 0 && range.back() == '-')
    {
        const size_t from = std::stoul(range.substr(6));
        if (from >= body.size())
        {
            headers.push_back({"Content-Range", "bytes */" + std::to_string(body.size())});
            status = 416;
            body.clear();
        }
        else
        {
            headers.push_back({"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                    std::to_string(body.size() - 1) + "/" +
                                                    std::to_string(body.size())});
            status = 206;
            body.erase(0, from);
        }
    }

    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (status != 304)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (response.closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";

    if (response.fault == FakeHttpFault::Reset)
    {
        const std::string whole = head + body;
        SendAll(fd, whole.data(), std::min(response.truncateAt, whole.size()));
        ResetConnection(fd);
        return false;
    }
    if (!SendAll(fd, head.data(), head.size()))
        return false;
    if (response.fault == FakeHttpFault::Truncate)
    {
        SendAll(fd, body.data(), std::min(response.truncateAt, body.size()));
        return false;
    }
    if (response.fault == FakeHttpFault::Trickle)
    {
        for (size_t at = 0; at < body.size(); at += response.trickleBytes)
        {
            if (!SendAll(fd, body.data() + at, std::min(response.trickleBytes, body.size() - at)))
                return false;
            if (!Pause(response.trickleDelayMs))
                return false;
        }
    }
    else if (!SendAll(fd, body.data(), body.size()))
    {
        return false;
    }
    return !response.closeAfter;
}

void FakeHttpServer::Serve(int fd, int connection)
{
    std::string buffer;
    for (;;)
    {
        FakeHttpRequest request;
        request.connection = connection;
        if (!ReadRequest(fd, buffer, request))
            break;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(request);
        }
        if (!Answer(fd, request, TakeResponse(request)))
            break;
    }
    close(fd);
}
