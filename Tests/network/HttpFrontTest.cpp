#include "HttpEventRecorder.h"
#include "HttpFrontTestSupport.h"

#include "core/diag/EventLogger.h"
#include "core/thread/ThreadContext.h"
#include "network/HttpMethod.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace
{

std::map<std::string, std::string> ContentHeaders(const FakeHttpRequest& request)
{
    return {{"Content-Type", request.Header("Content-Type")}, {"Accept", request.Header("Accept")}};
}

} // namespace

TEST(HttpFrontHeaders, DefaultHeadersFillOnlyWhatIsMissing)
{
    struct Row
    {
        const char* contentType; // null: absent
        const char* accept;
        const char* expectedContentType;
        const char* expectedAccept;
    };
    const Row rows[] = {
        {nullptr, nullptr, "application/json", "application/json"},
        {"text/plain", nullptr, "text/plain", "application/json"},
        {nullptr, "text/html", "application/json", "text/html"},
        {"", "", "", ""},
    };
    for (const Row& row : rows)
    {
        Map<String, String> headers;
        if (row.contentType != nullptr)
            headers[String("Content-Type")] = String(row.contentType);
        if (row.accept != nullptr)
            headers[String("Accept")] = String(row.accept);
        Http::SetDefaultHeaders(headers);
        EXPECT_EQ(headers[String("Content-Type")], String(row.expectedContentType));
        EXPECT_EQ(headers[String("Accept")], String(row.expectedAccept));
        EXPECT_EQ(headers.size(), 2u);
    }
}

TEST(HttpFrontHeaders, MethodNames)
{
    const std::pair<int32_t, const char*> rows[] = {{0, "NONE"},   {1, "GET"},   {2, "POST"},  {3, "PUT"},
                                                    {4, "DELETE"}, {5, nullptr}, {-1, nullptr}};
    for (const auto& [code, name] : rows)
    {
        const char* got = Http::GetMethodName(code);
        if (name == nullptr)
            EXPECT_EQ(got, nullptr) << code;
        else
            EXPECT_STREQ(got, name) << code;
    }
}

TEST_F(HttpFrontTest, EachRequestKindSendsItsContentHeaders)
{
    FakeHttpResponse answer;
    answer.body = "body";
    mServer.Route("/text", answer);
    mServer.Route("/file", answer);
    std::ofstream(mFolder.mPath / "upload.bin", std::ios::binary) << "upload bytes";

    Map<String, String> plain;
    plain[String("Content-Type")] = String("text/plain");
    Map<String, String> fetchHeaders = plain;
    Map<String, String> pushPlain = plain;
    Map<String, String> pushEmpty;
    HttpResult text, fetched, pushedPlain, pushedEmpty;
    EXPECT_TRUE(Http::FetchString(Url("/text"), eHttpMethod_Get, String(), 10, plain, text));
    EXPECT_TRUE(Http::FetchToStream(Url("/file"), Location(), String("fetched.bin"), 0, fetchHeaders, fetched, nullptr,
                                    nullptr));
    EXPECT_TRUE(
        Http::PushStream(Url("/file"), Location(), String("upload.bin"), 12, pushPlain, pushedPlain, nullptr, nullptr));
    EXPECT_TRUE(
        Http::PushStream(Url("/file"), Location(), String("upload.bin"), 12, pushEmpty, pushedEmpty, nullptr, nullptr));

    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    using Pairs = std::map<std::string, std::string>;
    EXPECT_EQ(ContentHeaders(requests[0]), (Pairs{{"Content-Type", "text/plain"}, {"Accept", "application/json"}}));
    EXPECT_EQ(ContentHeaders(requests[1]),
              (Pairs{{"Content-Type", "application/octet-stream"}, {"Accept", "application/octet-stream"}}));
    EXPECT_EQ(ContentHeaders(requests[2]),
              (Pairs{{"Content-Type", "application/octet-stream"}, {"Accept", "application/json"}}));
    EXPECT_EQ(ContentHeaders(requests[3]),
              (Pairs{{"Content-Type", "application/octet-stream"}, {"Accept", "application/json"}}));
    // The caller's map holds what was sent.
    EXPECT_EQ(fetchHeaders[String("Accept")], String("application/octet-stream"));
    EXPECT_EQ(pushEmpty[String("Accept")], String("application/json"));
}

TEST_F(HttpFrontTest, RefusedRequestsTouchNothing)
{
    GetThreadContext();
    const bool ownsLogger = !EventLogger::IsInitialized();
    if (ownsLogger)
        EventLogger::Initialize();
    FakeHttpResponse answer;
    answer.body = "body";
    mServer.Route("/text", answer);
    Http::Shutdown();
    EXPECT_EQ(Http::GetClient(), nullptr);
    EXPECT_TRUE(Http::IsShuttingDown());

    {
        HttpEventRecorder recorder;
        Map<String, String> headers;
        HttpResult result;
        EXPECT_FALSE(Http::FetchString(Url("/text"), eHttpMethod_Get, String(), 10, headers, result));
        EXPECT_TRUE(result.mError.empty());
        EXPECT_EQ(result.mResponseCode, 0);
        HttpResult fetched;
        EXPECT_FALSE(
            Http::FetchToStream(Url("/text"), Location(), String("f.bin"), 0, headers, fetched, nullptr, nullptr));
        EXPECT_TRUE(fetched.mError.empty());
        EXPECT_TRUE(recorder.events.empty());
    }
    EXPECT_EQ(mServer.RequestCount(), 0u);

    // The flag stays until the next start, which serves requests again.
    Http::Initialize();
    EXPECT_FALSE(Http::IsShuttingDown());
    Map<String, String> headers;
    HttpResult result;
    EXPECT_TRUE(Http::FetchString(Url("/text"), eHttpMethod_Get, String(), 10, headers, result));
    if (ownsLogger)
        EventLogger::Shutdown();
}

TEST_F(HttpFrontTest, SecondInitializeKeepsTheClient)
{
    HttpCurl* client = Http::GetClient();
    Http::AddPendingRequest();
    Http::Initialize();
    EXPECT_EQ(Http::GetClient(), client);
    // A new client starts its count at 0; a running one keeps it.
    EXPECT_EQ(Http::GetPendingRequestCount(), 1);
    Http::RemovePendingRequest();
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(HttpFrontTest, ShutdownAbortsARunningTransfer)
{
    FakeHttpResponse silent;
    silent.fault = FakeHttpFault::Silence;
    mServer.Route("/silent", silent);
    bool fetched = true;
    HttpResult result;
    std::thread request([&] {
        Http::AddPendingRequest();
        Map<String, String> headers;
        // No time limit of its own: only the shutdown ends it.
        fetched = Http::FetchString(Url("/silent"), eHttpMethod_Get, String(), 0, headers, result);
        Http::RemovePendingRequest();
    });
    mServer.WaitForRequests(1);
    const auto start = std::chrono::steady_clock::now();
    Http::Shutdown();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    request.join();
    EXPECT_FALSE(fetched);
    EXPECT_EQ(result.mError, String("FetchString Curl Error Code: 42"));
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
    EXPECT_EQ(Http::GetClient(), nullptr);
    EXPECT_LT(elapsed, std::chrono::seconds(Http::kShutdownWaitMs / 1000));
}

TEST_F(HttpFrontTest, ShutdownWaitsNoLongerThanItsLimit)
{
    Http::SetShutdownWaitLimit(200);
    Http::AddPendingRequest(); // a queued request that never ends
    Http::Shutdown();
    EXPECT_EQ(Http::GetClient(), nullptr);
    EXPECT_EQ(Http::GetPendingRequestCount(), 1);
    Http::RemovePendingRequest();
}
