#include "HttpCurlTestSupport.h"
#include "HttpEventRecorder.h"

#include "core/diag/EventLogger.h"
#include "core/thread/ThreadContext.h"

namespace
{

class HttpCurlEventTest : public HttpCurlTest
{
protected:
    void SetUp() override
    {
        HttpCurlTest::SetUp();
        GetThreadContext();
        mOwnsLogger = !EventLogger::IsInitialized();
        if (mOwnsLogger)
            EventLogger::Initialize();
    }
    void TearDown() override
    {
        if (mOwnsLogger)
            EventLogger::Shutdown();
        HttpCurlTest::TearDown();
    }
    bool mOwnsLogger = false;
};

} // namespace

TEST_F(HttpCurlEventTest, EveryTransferRecordsOneEvent)
{
    FakeHttpResponse missing;
    missing.status = 404;
    missing.body = "nope";
    mServer.Route("/missing", missing);
    FakeHttpResponse answer;
    answer.body = "content";
    mServer.Route("/file", answer);
    WriteFile("complete.bin", "content");
    HttpEventRecorder recorder;

    HttpResult deleted;
    EXPECT_FALSE(FetchString("/missing", eHttpMethod_Delete, "", deleted));
    ASSERT_EQ(recorder.events.size(), 1u);
    const HttpEventCopy& event = recorder.events[0];
    ASSERT_NE(OnlyValue(event, "event category"), nullptr);
    EXPECT_EQ(OnlyValue(event, "event category")->mSymbol, Symbol("HTTP").GetCRC());
    EXPECT_EQ(OnlyValue(event, "Http URL")->mSymbol, Symbol(mServer.Url("/missing").c_str()).GetCRC());
    EXPECT_EQ(OnlyValue(event, "Http Method")->mSymbol, Symbol().GetCRC());
    EXPECT_EQ(OnlyValue(event, "Http Response Code")->mInt, 404);
    EXPECT_EQ(OnlyValue(event, "Http Response Code")->mLevel, EventLogger::kImmediateLevel);
    // Only a GET (code 1) reports what it received; other methods report what they sent.
    EXPECT_EQ(OnlyValue(event, "payload bytes")->mInt, 0);
    EXPECT_EQ(OnlyValue(event, "Http Curl Error"), nullptr);

    HttpResult fetched;
    EXPECT_TRUE(FetchInto("/file", "fetched.bin", 0, fetched));
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(OnlyValue(recorder.events[1], "Http File Request")->mSymbol, Symbol("fetched.bin").GetCRC());
    EXPECT_EQ(OnlyValue(recorder.events[1], "Http Response Code")->mLevel, 10);
    EXPECT_EQ(OnlyValue(recorder.events[1], "payload bytes")->mInt, 7);

    // A resource already complete makes no request and no event.
    HttpResult complete;
    EXPECT_TRUE(FetchInto("/file", "complete.bin", 7, complete));
    EXPECT_EQ(recorder.events.size(), 2u);

    HttpResult refused;
    EXPECT_FALSE(mCurl.FetchString(String("file:///etc/hostname"), eHttpMethod_Post, String(), 5, mHeaders, refused));
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(OnlyValue(recorder.events[2], "Http Curl Error")->mInt, 1);
    EXPECT_EQ(OnlyValue(recorder.events[2], "Http Method")->mSymbol, Symbol("POST").GetCRC());
    EXPECT_EQ(OnlyValue(recorder.events[2], "Http Response Code"), nullptr);
}
