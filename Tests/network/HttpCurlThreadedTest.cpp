#include "HttpCurlTestSupport.h"

#include <thread>

// Transfers on several threads at once each take a handle of their own from the pool.
TEST_F(HttpCurlTest, ThreadedStringFetchesShareThePool)
{
    FakeHttpResponse slow;
    slow.body = Pattern(64);
    slow.fault = FakeHttpFault::Trickle;
    slow.trickleBytes = 16;
    mServer.Route("/slow", slow);
    constexpr int kThreads = 4;
    constexpr int kFetchesEach = 5;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kFetchesEach; ++i)
            {
                HttpResult result;
                if (mCurl.FetchString(String(mServer.Url("/slow").c_str()), eHttpMethod_Get, String(), 10,
                                      Map<String, String>(), result) &&
                    std::string(result.mBody.c_str()) == slow.body)
                    ++succeeded;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded.load(), kThreads * kFetchesEach);
    EXPECT_GE(mCurl.GetPooledHandleCount(), 1);
    EXPECT_LE(mCurl.GetPooledHandleCount(), kThreads);
    EXPECT_LE(mServer.ConnectionCount(), kThreads);
}
