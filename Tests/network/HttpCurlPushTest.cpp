#include "HttpCurlTestSupport.h"

TEST_F(HttpCurlTest, PushUploadsTheResource)
{
    const std::string body = Pattern(5000);
    WriteFile("upload.bin", body);
    FakeHttpResponse stored;
    stored.status = 201;
    stored.body = "{\"stored\":true}";
    mServer.Route("/upload", stored);
    HttpResult result;
    ASSERT_TRUE(mCurl.Push(String(mServer.Url("/upload").c_str()), Location(), String("upload.bin"), 5000, mHeaders,
                           result, nullptr, nullptr))
        << result.mError.c_str();
    EXPECT_EQ(std::string(result.mBody.c_str()), ReferenceMD5(body));
    const FakeHttpRequest request = mServer.Requests().back();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.body, body);
}

TEST_F(HttpCurlTest, PushWaitsForContinueOrSendsAnyway)
{
    const std::string body = Pattern(2000);
    WriteFile("continued.bin", body);
    FakeHttpResponse stored;
    stored.body = "ok";
    mServer.Route("/upload", stored);
    for (const bool answered : {true, false})
    {
        mServer.SetAnswerExpectContinue(answered);
        HttpResult result;
        ASSERT_TRUE(mCurl.Push(String(mServer.Url("/upload").c_str()), Location(), String("continued.bin"), 2000,
                               mHeaders, result, nullptr, nullptr))
            << result.mError.c_str();
        const FakeHttpRequest request = mServer.Requests().back();
        EXPECT_TRUE(request.sawExpectContinue);
        EXPECT_EQ(request.body, body);
    }
}

TEST_F(HttpCurlTest, PushFailuresKeepTheResponseText)
{
    WriteFile("refused.bin", "data");
    FakeHttpResponse refused;
    refused.status = 500;
    refused.body = "disk full";
    mServer.Route("/upload", refused);
    HttpResult result;
    EXPECT_FALSE(mCurl.Push(String(mServer.Url("/upload").c_str()), Location(), String("refused.bin"), 4, mHeaders,
                            result, nullptr, nullptr));
    EXPECT_STREQ(result.mError.c_str(), "Http Status: 500");
    EXPECT_STREQ(result.mBody.c_str(), "disk full");

    struct Row
    {
        const char* name;
        int32_t size;
        bool withLocation;
    };
    const Row refusedAtOnce[] = {
        {"absent.bin", 4, true}, {"refused.bin", 0, true}, {"", 4, true}, {"refused.bin", 4, false}};
    for (const Row& row : refusedAtOnce)
    {
        HttpResult early;
        EXPECT_FALSE(mCurl.Push(String(mServer.Url("/upload").c_str()),
                                row.withLocation ? Location() : Ptr<ResourceConcreteLocation>(), String(row.name),
                                row.size, mHeaders, early, nullptr, nullptr));
        EXPECT_STREQ(early.mError.c_str(), "ErrorFile") << row.name;
    }
    EXPECT_EQ(mServer.RequestCount(), 1u);
}
