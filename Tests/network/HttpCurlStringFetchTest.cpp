#include "HttpCurlTestSupport.h"

#include "network/HttpETag.h"
#include "network/HttpHeaderCollector.h"

#include <chrono>

TEST_F(HttpCurlTest, StringFetchReturnsTheBodyOverHttp11)
{
    FakeHttpResponse answer;
    answer.body = "hello";
    answer.headers.push_back({"etag", "\"v1\""});
    answer.headers.push_back({"x-vhg-itemkey", "doc-7"});
    mServer.Route("/text", answer);
    HttpResult result;
    ASSERT_TRUE(FetchString("/text", eHttpMethod_Get, "", result));
    EXPECT_STREQ(result.mBody.c_str(), "hello");
    EXPECT_TRUE(result.mError.empty());
    EXPECT_EQ(result.mResponseCode, 200);
    EXPECT_EQ(result.mPayloadBytes, 5);
    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    // Headers found whatever case the server gave their names.
    EXPECT_STREQ(Http::GetETag(result).c_str(), "v1");
    const String* itemKey = FindResponseHeader(result.mResponseHeaders, "X-VHG-itemKey");
    ASSERT_NE(itemKey, nullptr);
    EXPECT_STREQ(itemKey->c_str(), "doc-7");
}

TEST_F(HttpCurlTest, StringFetchSendsEveryMethodAsItsOwnVerb)
{
    struct Row
    {
        int32_t method;
        const char* body;
        const char* verb;
        const char* contentLength; // "" when none is sent
    };
    const Row rows[] = {
        {eHttpMethod_None, "", "GET", ""},   {eHttpMethod_Get, "", "GET", ""},
        {eHttpMethod_Post, "", "POST", "0"}, {eHttpMethod_Post, "{\"a\":1}", "POST", "7"},
        {eHttpMethod_Put, "{}", "PUT", "2"}, {eHttpMethod_Delete, "", "DELETE", ""},
    };
    FakeHttpResponse answer;
    answer.body = "ok";
    mServer.Route("/verb", answer);
    for (const Row& row : rows)
    {
        HttpResult result;
        EXPECT_TRUE(FetchString("/verb", row.method, row.body, result)) << row.verb << " " << result.mError.c_str();
        const FakeHttpRequest request = mServer.Requests().back();
        EXPECT_EQ(request.method, row.verb);
        EXPECT_EQ(request.body, row.body);
        EXPECT_EQ(request.Header("Content-Length"), row.contentLength) << row.verb;
    }
}

TEST_F(HttpCurlTest, RequestHeadersGoInKeyOrderAndEmptyValuesStay)
{
    mHeaders[String("X-b")] = String("2");
    mHeaders[String("Accept")] = String("application/json");
    mHeaders[String("X-Empty")] = String();
    mHeaders[String("X-a")] = String("1");
    FakeHttpResponse answer;
    answer.body = "ok";
    mServer.Route("/headers", answer);
    HttpResult result;
    ASSERT_TRUE(FetchString("/headers", eHttpMethod_Get, "", result));
    const FakeHttpRequest request = mServer.Requests().back();
    std::vector<std::string> ours;
    for (const std::string& name : request.HeaderNames())
    {
        if (name == "Accept" || name.rfind("X-", 0) == 0)
            ours.push_back(name);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"Accept", "X-Empty", "X-a", "X-b"}));
    EXPECT_TRUE(request.HasHeader("X-Empty"));
    EXPECT_EQ(request.Header("X-Empty"), "");
    EXPECT_EQ(request.Header("X-a"), "1");
}

TEST_F(HttpCurlTest, StringFetchOfASilentServerTimesOut)
{
    FakeHttpResponse silent;
    silent.fault = FakeHttpFault::Silence;
    mServer.Route("/silent", silent);
    HttpResult result;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FetchString("/silent", eHttpMethod_Get, "", result, 2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_STREQ(result.mError.c_str(), "FetchString Curl Error Code: 28");
    EXPECT_GE(seconds, 1.8);
    EXPECT_LT(seconds, 4.0);
}

TEST_F(HttpCurlTest, StringFetchFailuresKeepTheBodyAndNameTheStatus)
{
    FakeHttpResponse missing;
    missing.status = 404;
    missing.body = "nope";
    mServer.Route("/missing", missing);
    FakeHttpResponse empty;
    mServer.Route("/empty", empty);

    HttpResult result;
    result.mBody = "before";
    EXPECT_FALSE(FetchString("/missing", eHttpMethod_Get, "", result));
    EXPECT_STREQ(result.mError.c_str(), "Http Status: 404; nope");
    EXPECT_STREQ(result.mBody.c_str(), "before");
    EXPECT_EQ(result.mResponseCode, 404);

    HttpResult emptyResult;
    EXPECT_FALSE(FetchString("/empty", eHttpMethod_Get, "", emptyResult));
    EXPECT_STREQ(emptyResult.mError.c_str(), "FetchString Empty Result");
    EXPECT_EQ(emptyResult.mResponseCode, 200);
}

TEST(HttpStringFetchResult, StatusZeroWithBytesIsASuccess)
{
    struct Row
    {
        int64_t received;
        int32_t status;
        bool succeeds;
        const char* error;
    };
    const Row rows[] = {
        {5, 0, true, ""},
        {5, 200, true, ""},
        {5, 204, true, ""},
        {0, 200, false, "FetchString Empty Result"},
        {0, 404, false, "FetchString Empty Result"},
        {5, 301, false, "Http Status: 301; hello"},
        {5, 500, false, "Http Status: 500; hello"},
    };
    for (const Row& row : rows)
    {
        HttpResult result;
        result.mResponseCode = row.status;
        EXPECT_EQ(FinishStringFetch(row.received, String("hello"), result), row.succeeds) << row.status;
        EXPECT_STREQ(result.mError.c_str(), row.error) << row.status;
        EXPECT_STREQ(result.mBody.c_str(), row.succeeds ? "hello" : "") << row.status;
    }
}

TEST_F(HttpCurlTest, StringFetchesShareAConnectionUntilOneFails)
{
    FakeHttpResponse answer;
    answer.body = "again";
    mServer.Route("/kept", answer);
    FakeHttpResponse missing;
    missing.status = 404;
    missing.body = "gone";
    mServer.Route("/missing", missing);

    HttpResult first;
    HttpResult second;
    ASSERT_TRUE(FetchString("/kept", eHttpMethod_Get, "", first));
    ASSERT_TRUE(FetchString("/kept", eHttpMethod_Get, "", second));
    EXPECT_EQ(mServer.ConnectionCount(), 1);
    EXPECT_EQ(mCurl.GetPooledHandleCount(), 1);

    HttpResult failed;
    EXPECT_FALSE(FetchString("/missing", eHttpMethod_Get, "", failed));
    EXPECT_EQ(mCurl.GetPooledHandleCount(), 0);
    HttpResult after;
    ASSERT_TRUE(FetchString("/kept", eHttpMethod_Get, "", after));
    EXPECT_EQ(mServer.ConnectionCount(), 2);
    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].connection, 1);
    EXPECT_EQ(requests[3].connection, 2);
}

TEST_F(HttpCurlTest, StringFetchStopsAt64MiB)
{
    FakeHttpResponse huge;
    huge.body.assign(static_cast<size_t>(HttpCurl::kMaxStringBytes) + 1, 'x');
    mServer.Route("/huge", huge);
    FakeHttpResponse limit;
    limit.body.assign(static_cast<size_t>(HttpCurl::kMaxStringBytes), 'y');
    mServer.Route("/limit", limit);

    HttpResult result;
    EXPECT_FALSE(FetchString("/huge", eHttpMethod_Get, "", result, 30));
    EXPECT_STREQ(result.mError.c_str(), "FetchString Curl Error Code: 23");
    EXPECT_TRUE(result.mBody.empty());

    HttpResult atLimit;
    EXPECT_TRUE(FetchString("/limit", eHttpMethod_Get, "", atLimit, 30));
    EXPECT_EQ(atLimit.mBody.length(), static_cast<size_t>(HttpCurl::kMaxStringBytes));
}

TEST_F(HttpCurlTest, OnlyHttpAndHttpsAreFetchedOrFollowed)
{
    // libcurl would follow ftp by itself (and then fail to connect, code 7).
    FakeHttpResponse toFtp;
    toFtp.status = 302;
    toFtp.headers.push_back({"Location", "ftp://127.0.0.1:1/file"});
    mServer.Route("/to-ftp", toFtp);
    FakeHttpResponse landing;
    landing.body = "landed";
    mServer.Route("/landing", landing);
    mServer.Redirect("/hop", "/landing");
    // A chain of six redirects is one too many.
    for (int hop = 0; hop < 6; ++hop)
        mServer.Redirect("/chain" + std::to_string(hop), "/chain" + std::to_string(hop + 1));
    mServer.Route("/chain6", landing);
    mServer.Redirect("/short0", "/chain2");

    HttpResult followed;
    EXPECT_TRUE(FetchString("/hop", eHttpMethod_Get, "", followed)) << followed.mError.c_str();
    EXPECT_STREQ(followed.mBody.c_str(), "landed");

    HttpResult file;
    EXPECT_FALSE(mCurl.FetchString(String("file:///etc/hostname"), eHttpMethod_Get, String(), 5, mHeaders, file));
    EXPECT_STREQ(file.mError.c_str(), "FetchString Curl Error Code: 1");

    HttpResult redirectedToFtp;
    EXPECT_FALSE(FetchString("/to-ftp", eHttpMethod_Get, "", redirectedToFtp));
    EXPECT_STREQ(redirectedToFtp.mError.c_str(), "FetchString Curl Error Code: 1");

    HttpResult tooMany;
    EXPECT_FALSE(FetchString("/chain0", eHttpMethod_Get, "", tooMany));
    EXPECT_STREQ(tooMany.mError.c_str(), "FetchString Curl Error Code: 47");

    HttpResult fiveHops;
    EXPECT_TRUE(FetchString("/short0", eHttpMethod_Get, "", fiveHops)) << fiveHops.mError.c_str();
}
