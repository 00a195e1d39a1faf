// libFuzzer target of HTTP response header lines: the input is cut into lines (each keeps its line
// end) and handed to a header collector one at a time, as libcurl hands them over, then the entity
// tag is read from what was collected. The collector must take every line whole; every entry must
// have a name; an entity tag must be the text between the quotes of the stored value, trimmed.
// With HTTP_HEADERS_FUZZ_SEEDS=<folder> set, seeds are first written there: response heads
// captured from the tests' loopback HTTP server.

#include "FuzzSupport.h"
#include "network/HttpETag.h"
#include "network/HttpHeaderCollector.h"
#include "network/HttpResult.h"
#include "network/NetworkStartUp.h"
#include "support/network/FakeHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The head of the server's answer to a GET of the target (everything up to the blank line).
std::string CaptureHead(const FakeHttpServer& server, const std::string& target, const std::string& extra)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string head;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extra + "\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[4096];
        ssize_t got;
        while (head.find("\r\n\r\n") == std::string::npos && (got = recv(fd, chunk, sizeof(chunk), 0)) > 0)
            head.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return head.substr(0, head.find("\r\n\r\n") + 4);
}

void WriteSeeds(const char* folder)
{
    FakeHttpServer server;
    FakeHttpResponse tagged;
    tagged.body = "body";
    tagged.etag = "v1";
    tagged.headers.push_back({"X-VHG-itemKey", "item-1"});
    tagged.headers.push_back({"Set-Cookie", "a=1"});
    tagged.headers.push_back({"Set-Cookie", "b=2"});
    server.Route("/tagged", tagged);
    FakeHttpResponse lower;
    lower.body = "x";
    lower.headers.push_back({"etag", "W/\"weak\""});
    lower.headers.push_back({"x-vhg-itemkey", ""});
    server.Route("/lower", lower);
    server.Redirect("/moved", "/tagged");
    const std::string heads[] = {
        CaptureHead(server, "/tagged", ""),
        CaptureHead(server, "/tagged", "If-None-Match: \"v1\"\r\n"),
        CaptureHead(server, "/tagged", "Range: bytes=2-\r\n"),
        CaptureHead(server, "/lower", ""),
        CaptureHead(server, "/moved", "") + CaptureHead(server, "/tagged", ""),
        CaptureHead(server, "/missing", ""),
        "HTTP/1.1 200 OK\r\nETag: \"a\r\n b\"\r\nX-Folded: one\r\n\ttwo\r\nNoColon\r\n\r\n",
    };
    int index = 0;
    for (const std::string& head : heads)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(head.begin(), head.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("HTTP_HEADERS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HttpResult result;
    HttpHeaderCollector collector(&result.mResponseHeaders);
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at < size;)
    {
        const void* newline = memchr(text + at, '\n', size - at);
        const size_t end =
            newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - text) + 1 : size;
        if (collector.Collect(text + at, end - at) != end - at)
            std::abort();
        at = end;
    }
    for (const auto& entry : result.mResponseHeaders)
    {
        if (entry.first.empty())
            std::abort();
    }
    const String tag = Http::GetETag(result);
    if (!tag.empty())
    {
        const String* stored = FindResponseHeader(result.mResponseHeaders, "ETag");
        if (stored == nullptr)
            std::abort();
        const size_t first = stored->find_first_not_of(" \t\r\n");
        const size_t last = stored->find_last_not_of(" \t\r\n");
        if (first == String::npos || stored->substr(first + 1, last - first - 1) != tag)
            std::abort();
    }
    return 0;
}
