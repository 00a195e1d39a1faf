// Queued HTTP requests: the raw result their completion sees, the document answers handed to
// scripts, and the HTTP front's shutdown waiting for requests still in the pool's queue.

#include "HttpRequestTestSupport.h"

#include "network/HttpMethod.h"
#include "network/HttpRequest.h"

#include <atomic>

namespace
{

struct Completed
{
    bool performed = false;
    HttpResult result;
    std::string url;
};

void RecordCompletion(HttpAsyncRequest* request, void* data)
{
    auto* completed = static_cast<Completed*>(data);
    completed->performed = true;
    completed->result = request->mResult;
    completed->url = request->mURL.c_str();
}

using HttpRequestThreadedTest = HttpRequestTest;

TEST_F(HttpRequestThreadedTest, ACompletionSeesTheRawResultAndNoScriptIsCalled)
{
    mServer.Route("/docs", DocumentAnswer({{"doc", "{\"n\":1}"}}));
    const int32_t queuedCalls = GetQueuedScriptCallCount();
    Completed completed;
    Map<String, String> headers;
    headers[String("X-Mine")] = String("1");
    QueueHttpAsyncRequest(new HttpAsyncRequest(Url("/docs"), String(), &RecordCompletion, &completed, eHttpMethod_Post,
                                               String("{}"), 5, &headers));
    WaitForQueuedRequests();

    ASSERT_TRUE(completed.performed);
    EXPECT_TRUE(completed.result.mError.empty()) << completed.result.mError.c_str();
    EXPECT_EQ(completed.result.mResponseCode, 200);
    EXPECT_EQ(std::string(completed.result.mBody.c_str()),
              FakeWebServices::MultiDocumentBody("K", {{"doc", "{\"n\":1}"}}));
    EXPECT_EQ(GetQueuedScriptCallCount(), queuedCalls);
    EXPECT_FALSE(std::filesystem::exists(mTempFolder.mPath / "IN_doc"));
    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "{}");
    EXPECT_EQ(requests[0].Header("X-Mine"), "1");
}

TEST_F(HttpRequestThreadedTest, EveryFaultCompletesOnceAndGivesThePendingRequestBack)
{
    FakeHttpResponse reset = Answer(200, std::string(300, 'r'));
    reset.fault = FakeHttpFault::Reset;
    reset.truncateAt = 40;
    FakeHttpResponse closed;
    closed.fault = FakeHttpFault::Close;
    FakeHttpResponse truncated = Answer(200, std::string(300, 't'));
    truncated.fault = FakeHttpFault::Truncate;
    truncated.truncateAt = 100;
    mServer.Route("/reset", reset);
    mServer.Route("/close", closed);
    mServer.Route("/truncate", truncated);
    mServer.Route("/missing", Answer(404, "nope"));
    const char* paths[] = {"/reset", "/close", "/truncate", "/missing"};
    Completed completed[4];
    for (int i = 0; i < 4; ++i)
        QueueHttpAsyncRequest(new HttpAsyncRequest(Url(paths[i]), String(), &RecordCompletion, &completed[i],
                                                   eHttpMethod_Get, String(), 5, nullptr));
    WaitForQueuedRequests();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(completed[i].performed) << paths[i];
        EXPECT_FALSE(completed[i].result.mError.empty()) << paths[i];
        EXPECT_TRUE(completed[i].result.mBody.empty()) << paths[i];
    }
    EXPECT_STREQ(completed[3].result.mError.c_str(), "Http Status: 404; nope");
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(HttpRequestThreadedTest, ShutdownWaitsForARequestStillInThePoolsQueue)
{
    ThreadPool* pool = ThreadPool::Get(kHttpThreadPoolIndex);
    ASSERT_NE(pool, nullptr);
    pool->Pause();
    Completed completed;
    QueueHttpAsyncRequest(new HttpAsyncRequest(Url("/late"), String(), &RecordCompletion, &completed, eHttpMethod_Get,
                                               String(), 5, nullptr));
    EXPECT_EQ(Http::GetPendingRequestCount(), 1);
    std::atomic<bool> shutDown{false};
    std::thread shutdown([&shutDown] {
        Http::Shutdown();
        shutDown = true;
    });
    while (!Http::IsShuttingDown())
        std::this_thread::yield();
    // The queued request holds the shutdown for as long as the wait limit lets it.
    EXPECT_FALSE(shutDown.load());
    EXPECT_FALSE(completed.performed);
    pool->Resume();
    shutdown.join();

    // It ran once shutdown had begun: refused by the gate, nothing sent, no error of its own.
    ASSERT_TRUE(completed.performed);
    EXPECT_TRUE(completed.result.mError.empty());
    EXPECT_EQ(completed.result.mResponseCode, 0);
    EXPECT_EQ(mServer.RequestCount(), 0u);
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
    EXPECT_EQ(Http::GetClient(), nullptr);
}

class HttpDocumentResponseTest : public ::testing::Test
{
protected:
    TempFolder mTempFolder{"http_document_response"};
    TestFolderLocation mTemp{mTempFolder.mPath, NetworkDocumentCache::kTempLocationName};
};

TEST_F(HttpDocumentResponseTest, ADocumentAnswerBecomesItsFirstDocument)
{
    const std::string good = FakeWebServices::MultiDocumentBody("K", {{"zeta", "\"z\""}, {"alpha", "[\"a\"]"}});
    const struct
    {
        const char* header;
        const char* key;
        std::string body;
        const char* expectedBody; // null: unchanged
        const char* expectedError;
    } cases[] = {
        {nullptr, nullptr, good, nullptr, ""},
        {"X-VHG-itemKey", "", good, nullptr, ""},
        {"X-VHG-itemKey", "K", good, "[\"a\"]", ""},
        {"x-vhg-itemkey", "K", good, "[\"a\"]", ""},
        {"X-VHG-itemKey", "K", "[1]", nullptr, "Missing Body"},
        {"X-VHG-itemKey", "K", "{\"Kdoc\":1}", nullptr, "Missing Manifest"},
        {"X-VHG-itemKey", "K", "{\"Kmanifest\":{}}", nullptr, "Parse Error"},
        {"X-VHG-itemKey", "K", "{\"Kmanifest\":{\"doclist\":[{\"doc\":\"a\",\"result\":\"success\"}]}}", nullptr,
         "Parse Error"},
    };
    for (const auto& c : cases)
    {
        HttpRequest request(String("http://127.0.0.1/"), eHttpMethod_Get, String(), 5, nullptr);
        request.mResult.mBody = String(c.body.c_str(), c.body.size());
        if (c.header != nullptr)
            request.mResult.mResponseHeaders[String(c.header)] = String(c.key);
        request.HandleDocumentResponse();
        EXPECT_EQ(std::string(request.mResult.mBody.c_str()), c.expectedBody != nullptr ? c.expectedBody : c.body)
            << c.body;
        EXPECT_STREQ(request.mResult.mError.c_str(), c.expectedError) << c.body;
    }
}

TEST(HttpRequest, HeadersAreCopiedOnlyWithAURL)
{
    Map<String, String> headers;
    headers[String("A")] = String("1");
    const HttpRequest withUrl(String("http://127.0.0.1/"), eHttpMethod_Post, String("b"), 7, &headers);
    EXPECT_EQ(withUrl.mHeaders.size(), 1u);
    EXPECT_EQ(withUrl.mMethod, static_cast<int32_t>(eHttpMethod_Post));
    EXPECT_EQ(withUrl.mTimeoutSeconds, 7);
    EXPECT_STREQ(withUrl.mRequestBody.c_str(), "b");
    const HttpRequest withoutUrl(String(), eHttpMethod_Get, String(), 7, &headers);
    EXPECT_TRUE(withoutUrl.mHeaders.empty());
}

} // namespace
