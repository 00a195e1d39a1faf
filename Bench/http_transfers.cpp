// The engine's HTTP transfers (through the front every caller uses) beside bare libcurl, against
// the tests' loopback server: a small string fetch over a kept-alive connection beside one easy
// handle reused with the same options, and a large fetch into a resource beside libcurl writing a
// file and feeding the engine's MD5.

#include "BenchScale.h"
#include "network/Http.h"
#include "network/HttpMethod.h"
#include "network/NetworkStartUp.h"
#include "os/MD5.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace
{

constexpr size_t kSmallBody = 1024;
constexpr size_t kLargeBody = 64u << 20;

// One server and one client for the whole program run.
struct HttpBenchWorld
{
    HttpBenchWorld()
    {
        StartUpToNetwork();
        Http::Initialize();
        FakeHttpResponse small;
        small.body.assign(kSmallBody, 's');
        server.Route("/small", small);
        FakeHttpResponse large;
        large.body.assign(BenchSize(kLargeBody), 'L');
        server.Route("/large", large);
        headers[String("Accept")] = String("application/json");
        headers[String("Content-Type")] = String("application/json");
        streamHeaders[String("Accept")] = String("application/octet-stream");
        streamHeaders[String("Content-Type")] = String("application/octet-stream");
    }

    FakeHttpServer server;
    Map<String, String> headers;
    Map<String, String> streamHeaders;
    TempFolder folder{"http_bench"};
    TestFolderLocation location{folder.mPath, "<HttpBench>"};
};

HttpBenchWorld& World()
{
    static HttpBenchWorld* world = new HttpBenchWorld;
    return *world;
}

size_t AppendToString(char* data, size_t size, size_t count, void* text)
{
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

struct FileAndDigest
{
    FILE* file;
    MD5Context md5;
};

size_t WriteFileAndDigest(char* data, size_t size, size_t count, void* target)
{
    FileAndDigest* sink = static_cast<FileAndDigest*>(target);
    const size_t written = fwrite(data, 1, size * count, sink->file);
    MD5Update(&sink->md5, data, static_cast<uint32_t>(written));
    return written;
}

// The options every engine transfer sets, on a bare handle.
void SetBareOptions(CURL* handle, const std::string& url, curl_slist* headers)
{
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
}

// The content headers the front gives a string fetch ("application/json") or a fetch into a
// resource ("application/octet-stream").
curl_slist* BareHeaders(const char* type = "application/json")
{
    curl_slist* list = curl_slist_append(nullptr, (std::string("Accept: ") + type).c_str());
    return curl_slist_append(list, (std::string("Content-Type: ") + type).c_str());
}

void BM_HttpStringFetch1KiB_Engine(benchmark::State& state)
{
    HttpBenchWorld& world = World();
    const String url(world.server.Url("/small").c_str());
    for (auto _ : state)
    {
        HttpResult result;
        if (!Http::FetchString(url, eHttpMethod_Get, String(), 10, world.headers, result))
            state.SkipWithError(result.mError.c_str());
        benchmark::DoNotOptimize(result.mBody.length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSmallBody));
}
BENCHMARK(BM_HttpStringFetch1KiB_Engine);

void BM_HttpStringFetch1KiB_Curl(benchmark::State& state)
{
    HttpBenchWorld& world = World();
    const std::string url = world.server.Url("/small");
    CURL* handle = curl_easy_init();
    curl_slist* headers = BareHeaders();
    for (auto _ : state)
    {
        std::string text;
        curl_easy_reset(handle);
        SetBareOptions(handle, url, headers);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendToString);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &text);
        if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("transfer failed");
        benchmark::DoNotOptimize(text.size());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSmallBody));
}
BENCHMARK(BM_HttpStringFetch1KiB_Curl);

void BM_HttpFetch64MiB_Engine(benchmark::State& state)
{
    HttpBenchWorld& world = World();
    const String url(world.server.Url("/large").c_str());
    for (auto _ : state)
    {
        HttpResult result;
        if (!Http::FetchToStream(url, Ptr<ResourceConcreteLocation>(&world.location), String("large_engine.bin"), 0,
                                 world.streamHeaders, result, nullptr, nullptr))
            state.SkipWithError(result.mError.c_str());
        benchmark::DoNotOptimize(result.mBody.length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchSize(kLargeBody)));
}
BENCHMARK(BM_HttpFetch64MiB_Engine)->Unit(benchmark::kMillisecond);

void BM_HttpFetch64MiB_Curl(benchmark::State& state)
{
    HttpBenchWorld& world = World();
    const std::string url = world.server.Url("/large");
    const std::string path = (world.folder.mPath / "large_curl.bin").string();
    curl_slist* headers = BareHeaders("application/octet-stream");
    for (auto _ : state)
    {
        FileAndDigest sink{fopen(path.c_str(), "wb"), {}};
        MD5Init(&sink.md5);
        CURL* handle = curl_easy_init();
        SetBareOptions(handle, url, headers);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 5L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 10L);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteFileAndDigest);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
        if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("transfer failed");
        curl_easy_cleanup(handle);
        fclose(sink.file);
        uint8_t digest[MD5_DIGEST_SIZE];
        MD5Final(digest, &sink.md5);
        benchmark::DoNotOptimize(digest);
    }
    curl_slist_free_all(headers);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchSize(kLargeBody)));
}
BENCHMARK(BM_HttpFetch64MiB_Curl)->Unit(benchmark::kMillisecond);

} // namespace
