// Redirects, decided in one place for every request of the client: within the addressed origin
// they are followed with every header; a request with web-service headers follows none that leaves
// it; any other request follows one with its content-type and accept headers alone, so that a
// script's own headers (an API key) stay behind.

#include "ServiceTestSupport.h"

#include "network/HttpMethod.h"
#include "network/HttpRedirect.h"
#include "network/ServiceURL.h"

#include <fstream>

namespace
{

FakeHttpResponse RedirectTo(const std::string& location, int status = 302)
{
    FakeHttpResponse response;
    response.status = status;
    response.headers.push_back({"Location", location});
    return response;
}

FakeHttpResponse Answer(const std::string& body)
{
    FakeHttpResponse response;
    response.body = body;
    return response;
}

} // namespace

TEST(HttpRedirectDecision, TheOriginIsSchemeHostAndPort)
{
    struct Row
    {
        const char* target;
        HttpRedirectStep plain;
        HttpRedirectStep service;
    };
    constexpr HttpRedirectStep kFollow = HttpRedirectStep::Follow;
    constexpr HttpRedirectStep kWithout = HttpRedirectStep::FollowWithoutOwnHeaders;
    constexpr HttpRedirectStep kRefuse = HttpRedirectStep::Refuse;
    const Row rows[] = {
        {"https://api.example.test/v2/items?page=2", kFollow, kFollow},
        {"HTTPS://API.Example.TEST:443/other", kFollow, kFollow},
        {"http://api.example.test/v1/items", kWithout, kRefuse},
        {"https://api.example.test:8443/v1/items", kWithout, kRefuse},
        {"https://files.example.test/v1/items", kWithout, kRefuse},
        {"https://api.example.test.evil.test/", kWithout, kRefuse},
        {"https://user@evil.test/", kWithout, kRefuse},
        {"ftp://api.example.test/", kWithout, kRefuse},
        {"", kWithout, kRefuse},
    };
    const String from("https://api.example.test/v1/items");
    for (const Row& row : rows)
    {
        EXPECT_EQ(DecideHttpRedirect(from, String(row.target), false), row.plain) << row.target;
        EXPECT_EQ(DecideHttpRedirect(from, String(row.target), true), row.service) << row.target;
    }
    for (const char* name : {"Content-Type", "accept", "ACCEPT"})
        EXPECT_TRUE(IsHeaderKeptElsewhere(String(name))) << name;
    for (const char* name : {"X-Api-Key", "Authorization", "X-VHG-token", "Accept-Language"})
        EXPECT_FALSE(IsHeaderKeptElsewhere(String(name))) << name;
}

// Every kind of transfer (string fetch, download, upload) with web-service headers follows a
// redirect within the services' origin, the headers going along, and no redirect away from it.
TEST_F(ServiceTest, AServiceRequestFollowsRedirectsWithinItsOriginOnly)
{
    PointServicesAtServer();
    FakeHttpServer elsewhere;
    elsewhere.Route("/taken", Answer("{\"away\":true}"));
    // Within the origin: an absolute address and a relative one.
    mServer.Route("/1/auth/moved", RedirectTo(mServer.Url("/1/auth/landing")));
    mServer.Route("/1/bulkresource/moved", RedirectTo("/1/bulkresource/landing", 307));
    mServer.Route("/1/auth/landing", Answer("{\"landed\":true}"));
    mServer.Route("/1/bulkresource/landing", Answer("{\"stored\":true}"));
    // Away: another port, and the same host and port under another scheme.
    mServer.Route("/1/auth/away", RedirectTo(elsewhere.Url("/taken")));
    std::string https = mServer.Url("/1/auth/landing");
    https.replace(0, 4, "https");
    mServer.Route("/1/auth/secure", RedirectTo(https, 301));
    std::ofstream(mFolder.mPath / "upload.bin", std::ios::binary) << "{\"doc\":1}";

    Map<String, String> fetchHeaders;
    BuildServiceHeaders(fetchHeaders);
    HttpResult fetched;
    EXPECT_TRUE(Http::FetchString(Url("/1/auth/moved"), eHttpMethod_Get, String(), 10, fetchHeaders, fetched))
        << fetched.mError.c_str();
    EXPECT_EQ(fetched.mBody, String("{\"landed\":true}"));
    Map<String, String> downloadHeaders;
    BuildServiceHeaders(downloadHeaders);
    HttpResult downloaded;
    EXPECT_TRUE(Http::FetchToStream(Url("/1/auth/moved"), Location(), String("landed.json"), 0, downloadHeaders,
                                    downloaded, nullptr, nullptr))
        << downloaded.mError.c_str();
    Map<String, String> uploadHeaders;
    BuildServiceHeaders(uploadHeaders);
    HttpResult uploaded;
    EXPECT_TRUE(Http::PushStream(Url("/1/bulkresource/moved"), Location(), String("upload.bin"), 9, uploadHeaders,
                                 uploaded, nullptr, nullptr))
        << uploaded.mError.c_str();

    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (const FakeHttpRequest& request : requests)
        EXPECT_TRUE(request.HasHeader("X-VHG-applicationVersion")) << request.target;
    EXPECT_EQ(requests[1].target, "/1/auth/landing");
    EXPECT_EQ(requests[3].target, "/1/auth/landing");
    EXPECT_EQ(requests[5].target, "/1/bulkresource/landing");
    // A 307 repeats the upload whole.
    EXPECT_EQ(requests[5].method, "PUT");
    EXPECT_EQ(requests[5].body, "{\"doc\":1}");

    for (const char* path : {"/1/auth/away", "/1/auth/secure"})
    {
        Map<String, String> headers;
        BuildServiceHeaders(headers);
        HttpResult refused;
        EXPECT_FALSE(Http::FetchString(Url(path), eHttpMethod_Get, String(), 10, headers, refused)) << path;
        EXPECT_NE(refused.mResponseCode / 100, 2) << path;
        Map<String, String> download;
        BuildServiceHeaders(download);
        HttpResult notDownloaded;
        EXPECT_FALSE(Http::FetchToStream(Url(path), Location(), String("away.json"), 0, download, notDownloaded,
                                         nullptr, nullptr))
            << path;
    }
    EXPECT_EQ(elsewhere.RequestCount(), 0u);
    EXPECT_EQ(mServer.RequestCount(), 10u);
    EXPECT_FALSE(std::filesystem::exists(mFolder.mPath / "away.json"));
}

// A script's request with an API key: the key goes to the origin it addressed, also after a
// redirect within it, but not to another origin, nor back from there.
TEST_F(ServiceTest, AScriptsOwnHeadersStayWithTheAddressedOrigin)
{
    FakeHttpServer elsewhere;
    mServer.Route("/api/moved", RedirectTo("/api/items"));
    mServer.Route("/api/items", Answer("items"));
    mServer.Route("/api/away", RedirectTo(elsewhere.Url("/mirror"), 307));
    elsewhere.Route("/mirror", RedirectTo(mServer.Url("/api/back")));
    mServer.Route("/api/back", Answer("back"));

    auto scriptHeaders = [] {
        Map<String, String> headers;
        headers[String("X-Api-Key")] = String("secret-key");
        return headers;
    };
    Map<String, String> within = scriptHeaders();
    HttpResult items;
    EXPECT_TRUE(Http::FetchString(Url("/api/moved"), eHttpMethod_Get, String(), 10, within, items));
    EXPECT_EQ(items.mBody, String("items"));
    Map<String, String> away = scriptHeaders();
    HttpResult back;
    EXPECT_TRUE(Http::FetchString(Url("/api/away"), eHttpMethod_Post, String("{\"q\":1}"), 10, away, back))
        << back.mError.c_str();
    EXPECT_EQ(back.mBody, String("back"));

    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].Header("X-Api-Key"), "secret-key");
    EXPECT_EQ(requests[1].Header("X-Api-Key"), "secret-key");
    EXPECT_EQ(requests[2].Header("X-Api-Key"), "secret-key");
    EXPECT_EQ(requests[3].target, "/api/back");
    EXPECT_FALSE(requests[3].HasHeader("X-Api-Key"));
    const std::vector<FakeHttpRequest> mirrored = elsewhere.Requests();
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_FALSE(mirrored[0].HasHeader("X-Api-Key"));
    EXPECT_EQ(mirrored[0].Header("Content-Type"), "application/json");
    // The 307 kept the POST and its body; the 302 after it made a GET.
    EXPECT_EQ(mirrored[0].method, "POST");
    EXPECT_EQ(mirrored[0].body, "{\"q\":1}");
    EXPECT_EQ(requests[3].method, "GET");
    EXPECT_EQ(requests[3].body, "");
}

// The method a redirect leaves: a 303 makes any request a GET without a body, a 301 or 302 makes a
// POST one; a 307 or 308 keeps both. The redirect's own answer never reaches the response text.
TEST_F(ServiceTest, RedirectsKeepOrDropTheMethodAsTheirStatusSays)
{
    struct Row
    {
        int status;
        int32_t method;
        const char* sent;
        const char* followed;
        bool body;
    };
    const Row rows[] = {
        {301, eHttpMethod_Post, "POST", "GET", false},     {302, eHttpMethod_Post, "POST", "GET", false},
        {303, eHttpMethod_Post, "POST", "GET", false},     {303, eHttpMethod_Put, "PUT", "GET", false},
        {303, eHttpMethod_Delete, "DELETE", "GET", false}, {302, eHttpMethod_Delete, "DELETE", "DELETE", false},
        {307, eHttpMethod_Post, "POST", "POST", true},     {308, eHttpMethod_Put, "PUT", "PUT", true},
    };
    mServer.Route("/landing", Answer("landed"));
    // The requests before the last one count as the redirect's time, and into the total.
    FakeHttpResponse late = RedirectTo("/landing");
    late.fault = FakeHttpFault::Delay;
    late.delayMs = 40;
    mServer.Route("/late", late);
    Map<String, String> plain;
    HttpResult timed;
    ASSERT_TRUE(Http::FetchString(Url("/late"), eHttpMethod_Get, String(), 10, plain, timed));
    EXPECT_GE(timed.mRedirectMs, 40);
    EXPECT_GE(timed.mTotalMs, timed.mRedirectMs);
    for (const Row& row : rows)
    {
        const std::string from = "/from" + std::to_string(row.status) + "-" + std::to_string(row.method);
        FakeHttpResponse redirect = RedirectTo("/landing", row.status);
        redirect.body = "moved";
        mServer.Route(from, redirect);
        const size_t before = mServer.RequestCount();
        Map<String, String> headers;
        HttpResult result;
        const String body(row.method == eHttpMethod_Delete ? "" : "payload");
        EXPECT_TRUE(Http::FetchString(Url(from), row.method, body, 10, headers, result)) << from;
        EXPECT_EQ(result.mBody, String("landed")) << from;
        const std::vector<FakeHttpRequest> requests = mServer.Requests();
        ASSERT_EQ(requests.size(), before + 2) << from;
        EXPECT_EQ(requests[before].method, row.sent) << from;
        EXPECT_EQ(requests[before + 1].method, row.followed) << from;
        EXPECT_EQ(requests[before + 1].body, row.body ? std::string(body.c_str()) : std::string()) << from;
    }
}
