#include "HttpCurlTestSupport.h"

TEST_F(HttpCurlTest, FetchWritesTheBodyIntoTheResource)
{
    const std::string body = Pattern(300);
    FakeHttpResponse answer;
    answer.body = body;
    mServer.Route("/file", answer);
    HttpResult result;
    ASSERT_TRUE(FetchInto("/file", "fetched.bin", 0, result)) << result.mError.c_str();
    EXPECT_EQ(FileBytes("fetched.bin"), body);
    EXPECT_EQ(std::string(result.mBody.c_str()), ReferenceMD5(body));
    const FakeHttpRequest request = mServer.Requests().back();
    EXPECT_FALSE(request.HasHeader("Range"));
    EXPECT_EQ(request.version, "HTTP/1.1");
}

TEST_F(HttpCurlTest, FetchCutShortResumesFromWhatArrived)
{
    const std::string body = Pattern(300);
    FakeHttpResponse cut;
    cut.body = body;
    cut.fault = FakeHttpFault::Truncate;
    cut.truncateAt = 100;
    FakeHttpResponse whole;
    whole.body = body;
    mServer.RouteSequence("/file", {cut, whole});

    HttpResult first;
    EXPECT_FALSE(FetchInto("/file", "resumed.bin", 300, first));
    EXPECT_STREQ(first.mError.c_str(), "Curl Error Code: 18");
    EXPECT_EQ(FileBytes("resumed.bin"), body.substr(0, 100));

    HttpResult second;
    ASSERT_TRUE(FetchInto("/file", "resumed.bin", 300, second)) << second.mError.c_str();
    EXPECT_EQ(mServer.Requests().back().Header("Range"), "bytes=100-");
    EXPECT_EQ(second.mResponseCode, 206);
    EXPECT_EQ(std::string(second.mBody.c_str()), ReferenceMD5(body));
    EXPECT_EQ(FileBytes("resumed.bin"), body);
}

TEST_F(HttpCurlTest, ResumeAnsweredWholeOrOutOfRangeStartsOverOnce)
{
    struct Row
    {
        const char* name;
        bool honourRange;
        size_t served; // bytes the server now has
    };
    const Row rows[] = {
        {"ignored.bin", false, 300}, // 200 with the whole body to a request for its rest
        {"shrunk.bin", true, 80},    // 416: the partial is longer than what the server has
        {"same.bin", false, 100},    // 200 whose size is the offset asked for: libcurl writes nothing
    };
    for (const Row& row : rows)
    {
        const std::string body = Pattern(row.served);
        WriteFile(row.name, std::string(100, '#'));
        FakeHttpResponse answer;
        answer.body = body;
        answer.honourRange = row.honourRange;
        const std::string path = std::string("/") + row.name;
        mServer.Route(path, answer);
        const size_t before = mServer.RequestCount();

        HttpResult result;
        ASSERT_TRUE(FetchInto(path, row.name, 300, result)) << row.name << " " << result.mError.c_str();
        EXPECT_EQ(FileBytes(row.name), body) << row.name;
        EXPECT_EQ(std::string(result.mBody.c_str()), ReferenceMD5(body)) << row.name;
        const std::vector<FakeHttpRequest> requests = mServer.Requests();
        ASSERT_EQ(requests.size(), before + 2) << row.name;
        EXPECT_EQ(requests[before].Header("Range"), "bytes=100-") << row.name;
        EXPECT_FALSE(requests[before + 1].HasHeader("Range")) << row.name;
    }
}

TEST_F(HttpCurlTest, CompleteResourceIsNotFetchedAgain)
{
    const std::string body = Pattern(300);
    WriteFile("complete.bin", body);
    HttpResult result;
    ASSERT_TRUE(FetchInto("/never", "complete.bin", 300, result));
    EXPECT_EQ(std::string(result.mBody.c_str()), ReferenceMD5(body));
    EXPECT_EQ(mServer.RequestCount(), 0u);
    EXPECT_EQ(mServer.ConnectionCount(), 0);
}

TEST_F(HttpCurlTest, LongerResourceIsFetchedWhole)
{
    WriteFile("long.bin", std::string(500, '#'));
    const std::string body = Pattern(300);
    FakeHttpResponse answer;
    answer.body = body;
    mServer.Route("/long", answer);
    HttpResult result;
    ASSERT_TRUE(FetchInto("/long", "long.bin", 300, result)) << result.mError.c_str();
    EXPECT_FALSE(mServer.Requests().back().HasHeader("Range"));
    EXPECT_EQ(FileBytes("long.bin"), body);
    EXPECT_EQ(std::string(result.mBody.c_str()), ReferenceMD5(body));
}

TEST_F(HttpCurlTest, ErrorAnswersNeverReachTheResource)
{
    FakeHttpResponse missing;
    missing.status = 404;
    missing.body = "not here";
    mServer.Route("/missing", missing);

    HttpResult fresh;
    EXPECT_FALSE(FetchInto("/missing", "missing.bin", 0, fresh));
    EXPECT_STREQ(fresh.mError.c_str(), "Http Status: 404");
    EXPECT_FALSE(FileExists("missing.bin"));

    // A partial resource stays as it was for a later resume.
    WriteFile("partial.bin", std::string(100, '#'));
    HttpResult resumed;
    EXPECT_FALSE(FetchInto("/missing", "partial.bin", 300, resumed));
    EXPECT_STREQ(resumed.mError.c_str(), "Http Status: 404");
    EXPECT_EQ(FileBytes("partial.bin"), std::string(100, '#'));
}

TEST_F(HttpCurlTest, FetchFailuresNameTheirCause)
{
    FakeHttpResponse empty;
    mServer.Route("/empty", empty);
    FakeHttpResponse answer;
    answer.body = "content";
    mServer.Route("/file", answer);

    HttpResult noLocation;
    EXPECT_FALSE(mCurl.Fetch(String(mServer.Url("/file").c_str()), nullptr, String("x.bin"), 0, mHeaders, noLocation,
                             nullptr, nullptr));
    EXPECT_STREQ(noLocation.mError.c_str(), "ErrorFile");
    HttpResult noName;
    EXPECT_FALSE(FetchInto("/file", "", 0, noName));
    EXPECT_STREQ(noName.mError.c_str(), "ErrorFile");
    EXPECT_EQ(mServer.RequestCount(), 0u);

    HttpResult emptyBody;
    EXPECT_FALSE(FetchInto("/empty", "empty.bin", 0, emptyBody));
    EXPECT_STREQ(emptyBody.mError.c_str(), "Http Status: 200");
    EXPECT_FALSE(FileExists("empty.bin"));

    mLocation.mRefuseCreate = true;
    HttpResult refused;
    EXPECT_FALSE(FetchInto("/file", "refused.bin", 0, refused));
    EXPECT_STREQ(refused.mError.c_str(), "Curl Error Code: 23");
}

TEST_F(HttpCurlTest, FetchPreviewStaysWithinTheBodysCapacity)
{
    FakeHttpResponse cut;
    cut.body = Pattern(300);
    cut.fault = FakeHttpFault::Truncate;
    cut.truncateAt = 200;
    mServer.Route("/cut", cut);
    HttpResult result;
    result.mBody = "previous text";
    const size_t capacity = result.mBody.capacity();
    EXPECT_FALSE(FetchInto("/cut", "cut.bin", 0, result));
    EXPECT_EQ(result.mBody.capacity(), capacity);
    EXPECT_EQ(std::string(result.mBody.c_str()), cut.body.substr(0, capacity));
}

namespace
{

bool StopAtOnce(void* calls, uint64_t, uint64_t)
{
    ++*static_cast<int*>(calls);
    return true;
}

} // namespace

TEST_F(HttpCurlTest, ProgressCallbackCanStopAFetch)
{
    FakeHttpResponse slow;
    slow.body = Pattern(64);
    slow.fault = FakeHttpFault::Trickle;
    slow.trickleBytes = 8;
    mServer.Route("/slow", slow);
    int calls = 0;
    HttpResult result;
    EXPECT_FALSE(mCurl.Fetch(String(mServer.Url("/slow").c_str()), Location(), String("stopped.bin"), 0, mHeaders,
                             result, &StopAtOnce, &calls));
    EXPECT_STREQ(result.mError.c_str(), "Curl Error Code: 42");
    EXPECT_GE(calls, 1);
}
