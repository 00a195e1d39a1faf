#include "ServiceTestSupport.h"

#include "network/HttpMethod.h"
#include "network/ServiceURL.h"

#include <fstream>

TEST(ServiceURLNames, ClientKindNames)
{
    const std::pair<int32_t, const char*> rows[] = {{0, "auth"},      {1, "bulkresource"}, {2, "tool"},
                                                    {3, "cloudsync"}, {4, "synchfs"},      {5, "unknown"},
                                                    {7, "unknown"},   {-1, "unknown"}};
    for (const auto& [kind, name] : rows)
        EXPECT_EQ(GetServiceClientKindName(kind), String(name)) << kind;
}

TEST_F(ServiceTest, ServiceURLsTakeTheBaseAndTheVersionOfTheirKind)
{
    String url;
    BuildServiceURL(eServiceClientKind_Auth, url);
    EXPECT_EQ(url, String(kDefaultServiceBaseAddress) + "/1/auth/");

    Prefs().SetKeyValue(Symbol("Varnholt API URL"), String("https://svc.example.test:8443"));
    Map<String, int> versions;
    versions[String("cloudsync")] = 2;
    Prefs().SetKeyValue(Symbol("Varnholt Resource API Version"), versions);
    url = String("left over");
    BuildServiceURL(eServiceClientKind_CloudSync, url);
    EXPECT_EQ(url, String("https://svc.example.test:8443/2/cloudsync/"));
    BuildServiceURL(eServiceClientKind_Auth, url);
    EXPECT_EQ(url, String("https://svc.example.test:8443/1/auth/"));
    BuildServiceURL(9, url);
    EXPECT_EQ(url, String("https://svc.example.test:8443/1/unknown/"));

    // A base of another type counts as none.
    Prefs().SetKeyValue(Symbol("Varnholt API URL"), 5);
    BuildServiceURL(eServiceClientKind_Tool, url);
    EXPECT_EQ(url, String(kDefaultServiceBaseAddress) + "/1/tool/");
}

TEST_F(ServiceTest, OnlyTheBasesOriginIsTheServices)
{
    Prefs().SetKeyValue(Symbol("Varnholt API URL"), String("https://svc.example.test/api"));
    const std::pair<const char*, bool> rows[] = {
        {"https://svc.example.test/1/auth/login", true},
        {"https://SVC.Example.TEST:443/other", true},
        {"HTTPS://svc.example.test", true},
        {"http://svc.example.test/1/auth/", false},
        {"https://svc.example.test:8443/", false},
        {"https://files.example.test/1/auth/", false},
        {"https://svc.example.test.evil.test/", false},
        {"https://evil.test/?https://svc.example.test/", false},
        {"https://user@evil.test/", false},
        {"svc.example.test/1/auth/", false},
        {"ftp://svc.example.test/", false},
        {"", false},
    };
    for (const auto& [url, service] : rows)
        EXPECT_EQ(IsServiceOrigin(String(url)), service) << url;

    Prefs().SetKeyValue(Symbol("Varnholt API URL"), String("not a url"));
    EXPECT_FALSE(IsServiceOrigin(String("https://svc.example.test/")));
}

TEST_F(ServiceTest, ServiceHeadersGoNowhereElse)
{
    PointServicesAtServer();
    FakeHttpServer elsewhere;
    FakeHttpResponse answer;
    answer.body = "{}";
    mServer.Route("/1/auth/", answer);
    elsewhere.Route("/file", answer);
    std::ofstream(mFolder.mPath / "upload.bin", std::ios::binary) << "bytes";

    // A script fetch, a server-named download and upload elsewhere: the headers are dropped.
    Map<String, String> script;
    BuildServiceHeaders(script);
    script[String("X-VHG-includeOnly")] = String("a,b");
    HttpResult fetched;
    EXPECT_TRUE(
        Http::FetchString(String(elsewhere.Url("/file").c_str()), eHttpMethod_Get, String(), 10, script, fetched));
    EXPECT_EQ(script.find(String("X-VHG-game")), script.end());
    Map<String, String> download;
    BuildServiceHeaders(download);
    HttpResult downloaded;
    EXPECT_TRUE(Http::FetchToStream(String(elsewhere.Url("/file").c_str()), Location(), String("d.bin"), 0, download,
                                    downloaded, nullptr, nullptr));
    Map<String, String> upload;
    BuildServiceHeaders(upload);
    HttpResult uploaded;
    EXPECT_TRUE(Http::PushStream(String(elsewhere.Url("/file").c_str()), Location(), String("upload.bin"), 5, upload,
                                 uploaded, nullptr, nullptr));
    const std::vector<FakeHttpRequest> away = elsewhere.Requests();
    ASSERT_EQ(away.size(), 3u);
    for (const FakeHttpRequest& request : away)
    {
        for (const std::string& name : request.HeaderNames())
            EXPECT_FALSE(IsServiceHeaderName(String(name.c_str()))) << name;
    }

    // The service itself gets them.
    String url;
    BuildServiceURL(eServiceClientKind_Auth, url);
    Map<String, String> service;
    BuildServiceHeaders(service);
    HttpResult answered;
    EXPECT_TRUE(Http::FetchString(url, eHttpMethod_Get, String(), 10, service, answered));
    ASSERT_EQ(mServer.RequestCount(), 1u);
    EXPECT_TRUE(mServer.Requests()[0].HasHeader("X-VHG-applicationVersion"));
}

// The fake server's redirects name "localhost", another host than the "127.0.0.1" of the services.
TEST_F(ServiceTest, AServiceRequestFollowsNoRedirectToAnotherHost)
{
    PointServicesAtServer();
    mServer.Redirect("/1/auth/moved", "/elsewhere");
    FakeHttpResponse answer;
    answer.body = "{}";
    mServer.Route("/elsewhere", answer);

    Map<String, String> service;
    BuildServiceHeaders(service);
    HttpResult result;
    EXPECT_FALSE(Http::FetchString(Url("/1/auth/moved"), eHttpMethod_Get, String(), 10, service, result));
    EXPECT_EQ(result.mResponseCode, 302);
    EXPECT_EQ(mServer.RequestCount(), 1u);

    // A request without them still follows.
    Map<String, String> plain;
    HttpResult followed;
    EXPECT_TRUE(Http::FetchString(Url("/1/auth/moved"), eHttpMethod_Get, String(), 10, plain, followed));
    EXPECT_EQ(followed.mBody, String("{}"));
}
