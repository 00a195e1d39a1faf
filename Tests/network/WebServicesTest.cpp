#include "ServiceTestSupport.h"

#include "network/HttpMethod.h"
#include "network/ServiceURL.h"
#include "support/network/FakeWebServices.h"

namespace
{

class WebServicesTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
    }

    // A request of a service kind as the calling parts make it: its service URL, its headers.
    bool Request(int32_t kind, int32_t method, const char* body, int32_t timeout, HttpResult& result)
    {
        String url;
        BuildServiceURL(kind, url);
        Map<String, String> headers;
        BuildServiceHeaders(headers);
        return Http::FetchString(url, method, String(body), timeout, headers, result);
    }

    FakeWebServices mServices;
};

} // namespace

TEST_F(WebServicesTest, TheAuthenticationServiceAnswersWithDocuments)
{
    mServices.AnswerAuth("K1", "T", "U", "C", {{"steam", "{\"id\":\"7\",\"level\":3}", "success"}});
    HttpResult result;
    const char* body = "{\"machineidentifiers\":{\"id\":\"m\"},\"steam\":{\"id\":\"7\"}}";
    ASSERT_TRUE(Request(eServiceClientKind_Auth, eHttpMethod_Post, body, 2000, result)) << result.mError.c_str();

    const std::vector<FakeHttpRequest> requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/1/auth/");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].Header("X-VHG-machineId"), "machine-1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");

    EXPECT_EQ(GetItemKeyHeader(result.mResponseHeaders), String("K1"));
    EXPECT_EQ(std::string(result.mBody.c_str()),
              "{\"K1token\":{\"account\":\"T\",\"urltoken\":\"U\",\"customercohort\":\"C\"},"
              "\"K1steam\":{\"id\":\"7\",\"level\":3},"
              "\"K1manifest\":{\"doclist\":[{\"doc\":\"token\",\"result\":\"success\"},"
              "{\"doc\":\"steam\",\"result\":\"success\"}]}}");
}

TEST_F(WebServicesTest, EachServiceIsReachedAtItsVersion)
{
    Map<String, int> versions;
    versions[String("cloudsync")] = 2;
    Prefs().SetKeyValue(Symbol("Varnholt Resource API Version"), versions);
    mServices.AnswerDocuments("cloudsync", 2, "", "K2", {{"<User>", "{\"code\":1823}", "busy"}});
    mServices.AnswerDocuments("bulkresource", 1, "", "K3", {{"a", "{}"}});

    HttpResult sync;
    ASSERT_TRUE(Request(eServiceClientKind_CloudSync, eHttpMethod_Post, "{}", 10, sync)) << sync.mError.c_str();
    EXPECT_EQ(GetItemKeyHeader(sync.mResponseHeaders), String("K2"));
    HttpResult bulk;
    ASSERT_TRUE(Request(eServiceClientKind_BulkResource, eHttpMethod_Get, "", 600, bulk)) << bulk.mError.c_str();
    EXPECT_EQ(GetItemKeyHeader(bulk.mResponseHeaders), String("K3"));

    const std::vector<FakeHttpRequest> requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/2/cloudsync/");
    EXPECT_EQ(requests[1].target, "/1/bulkresource/");
}
