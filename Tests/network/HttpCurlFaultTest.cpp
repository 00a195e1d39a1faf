#include "HttpCurlTestSupport.h"

#include <set>

// Every way a server can misbehave ends each transfer once, with its own error, and leaves no
// handle in use.
TEST_F(HttpCurlTest, EveryServerFaultEndsTheTransferOnce)
{
    struct Row
    {
        const char* name;
        FakeHttpFault fault;
        size_t truncateAt;
        bool succeeds;
        std::set<std::string> errors; // any of these ("" when it succeeds)
    };
    const Row rows[] = {
        {"delay", FakeHttpFault::Delay, 0, true, {""}},
        {"trickle", FakeHttpFault::Trickle, 0, true, {""}},
        {"truncate", FakeHttpFault::Truncate, 10, false, {"FetchString Curl Error Code: 18"}},
        {"reset-before",
         FakeHttpFault::Reset,
         0,
         false,
         {"FetchString Curl Error Code: 56", "FetchString Curl Error Code: 52"}},
        {"reset-within", FakeHttpFault::Reset, 40, false, {"FetchString Curl Error Code: 56"}},
        {"close", FakeHttpFault::Close, 0, false, {"FetchString Curl Error Code: 52"}},
        {"silence", FakeHttpFault::Silence, 0, false, {"FetchString Curl Error Code: 28"}},
    };
    for (const Row& row : rows)
    {
        FakeHttpResponse answer;
        answer.body = Pattern(32);
        answer.fault = row.fault;
        answer.truncateAt = row.truncateAt;
        answer.delayMs = 20;
        answer.trickleBytes = 8;
        const std::string path = std::string("/") + row.name;
        mServer.Route(path, answer);
        HttpResult result;
        const bool succeeded = FetchString(path, eHttpMethod_Get, "", result, 1);
        EXPECT_EQ(succeeded, row.succeeds) << row.name;
        EXPECT_EQ(row.errors.count(result.mError.c_str()), 1u) << row.name << ": " << result.mError.c_str();
        if (row.succeeds)
        {
            EXPECT_EQ(std::string(result.mBody.c_str()), answer.body) << row.name;
        }
        EXPECT_EQ(mCurl.GetPooledHandleCount(), row.succeeds ? 1 : 0) << row.name;
    }
}
