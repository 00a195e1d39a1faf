#include "ServiceTestSupport.h"

#include "network/HttpMethod.h"
#include "network/ServiceURL.h"

namespace
{

std::string Value(const Map<String, String>& headers, const char* name)
{
    auto it = headers.find(String(name));
    return it == headers.end() ? std::string("<absent>") : std::string(it->second.c_str());
}

} // namespace

TEST_F(ServiceTest, AServiceRequestCarriesItsHeadersInOrder)
{
    PointServicesAtServer();
    Prefs().SetKeyValue(Symbol("Project Name"), String("Harbour Lights"));
    FakeHttpResponse answer;
    answer.body = "{}";
    mServer.Route("/1/auth/login", answer);

    Map<String, String> first;
    BuildServiceHeaders(first); // caches the machine identifiers while no token is set
    SetServiceToken(String("T"));
    AddCustomerCohortHeader(String("C"));
    String url;
    BuildServiceURL(eServiceClientKind_Auth, url);
    url += "login";
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    HttpResult result;
    ASSERT_TRUE(Http::FetchString(url, eHttpMethod_Post, String("{}"), 10, headers, result)) << result.mError.c_str();

    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<std::string> expected = {
        "Accept",          "Content-Type",      "X-VHG-applicationVersion", "X-VHG-customercohort", "X-VHG-game",
        "X-VHG-machineId", "X-VHG-machineUser", "X-VHG-platform",           "X-VHG-requestTime",    "X-VHG-token"};
    std::vector<std::string> own;
    for (const std::string& name : requests[0].HeaderNames())
    {
        if (name != "Host" && name != "Content-Length")
            own.push_back(name);
    }
    EXPECT_EQ(own, expected);
    const FakeHttpRequest& request = requests[0];
    EXPECT_EQ(request.Header("X-VHG-game"), "harbour lights");
    EXPECT_EQ(request.Header("X-VHG-platform"), "pc-steam");
    EXPECT_EQ(request.Header("X-VHG-applicationVersion"), "1.0.0.1");
    EXPECT_EQ(request.Header("X-VHG-requestTime"), "1700000000");
    EXPECT_EQ(request.Header("X-VHG-machineId"), "machine-1");
    EXPECT_EQ(request.Header("X-VHG-machineUser"), "76561");
    EXPECT_EQ(request.Header("X-VHG-token"), "T");
    EXPECT_EQ(request.Header("X-VHG-customercohort"), "C");
}

TEST_F(ServiceTest, AProjectWithoutANameSendsAnEmptyGame)
{
    PointServicesAtServer();
    FakeHttpResponse answer;
    answer.body = "{}";
    mServer.Route("/x", answer);
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    EXPECT_EQ(Value(headers, "X-VHG-game"), "");
    HttpResult result;
    ASSERT_TRUE(Http::FetchString(Url("/x"), eHttpMethod_Get, String(), 10, headers, result));
    const FakeHttpRequest request = mServer.Requests().at(0);
    EXPECT_TRUE(request.HasHeader("X-VHG-game"));
    EXPECT_EQ(request.Header("X-VHG-game"), "");
}

TEST_F(ServiceTest, ComputedValuesStayForTheRun)
{
    Map<String, String> first;
    BuildServiceHeaders(first);
    gServiceTestNow += 3600;
    Prefs().SetKeyValue(Symbol("Project Name"), String("Later"));
    Map<String, String> second;
    BuildServiceHeaders(second);
    EXPECT_EQ(Value(second, "X-VHG-requestTime"), "1700000000");
    EXPECT_EQ(Value(second, "X-VHG-game"), "");

    // A new life computes them anew.
    ClearServiceHeaderCache();
    Map<String, String> third;
    BuildServiceHeaders(third);
    EXPECT_EQ(Value(third, "X-VHG-requestTime"), "1700003600");
    EXPECT_EQ(Value(third, "X-VHG-game"), "later");
}

TEST_F(ServiceTest, TheCallersOwnValuesWin)
{
    SetServiceToken(String("cached"));
    Map<String, String> headers;
    headers[String("X-VHG-token")] = String("mine");
    BuildServiceHeaders(headers);
    EXPECT_EQ(Value(headers, "X-VHG-token"), "mine");
}

TEST_F(ServiceTest, MachineIdentifiersJoinOnlyWithoutAToken)
{
    struct Step
    {
        const char* token;     // null: no change; "" removes it
        bool platformUser;     // whether the platform names a user
        const char* machineId; // expected header, "<absent>" when not added
        const char* machineUser;
        bool hasToken;
    };
    // With a token first, the identifiers are never cached; removing the token lets them in;
    // once cached they stay, token or not.
    const Step steps[] = {
        {"T1", true, "<absent>", "<absent>", true},
        {"", false, "machine-1", "<absent>", false},
        {"T2", true, "machine-1", "<absent>", true},
        {"", true, "machine-1", "76561", false},
    };
    for (const Step& step : steps)
    {
        if (step.token != nullptr)
            SetServiceToken(String(step.token));
        mPlatform.userId = step.platformUser ? "76561" : "";
        Map<String, String> headers;
        BuildServiceHeaders(headers);
        EXPECT_EQ(Value(headers, "X-VHG-machineId"), step.machineId) << step.token;
        EXPECT_EQ(Value(headers, "X-VHG-machineUser"), step.machineUser) << step.token;
        EXPECT_EQ(HasServiceToken(), step.hasToken) << step.token;
        EXPECT_EQ(Value(headers, "X-VHG-token") != "<absent>", step.hasToken) << step.token;
    }
}

TEST_F(ServiceTest, AnEmptyCohortRemovesIt)
{
    AddCustomerCohortHeader(String("C1"));
    Map<String, String> with;
    BuildServiceHeaders(with);
    EXPECT_EQ(Value(with, "X-VHG-customercohort"), "C1");
    AddCustomerCohortHeader(String());
    Map<String, String> without;
    BuildServiceHeaders(without);
    EXPECT_EQ(Value(without, "X-VHG-customercohort"), "<absent>");
}

TEST(ServiceHeaderNames, ItemKeyAndServiceNames)
{
    Map<String, String> response;
    EXPECT_EQ(GetItemKeyHeader(response), String());
    response[String("x-vhg-itemkey")] = String("K17");
    EXPECT_EQ(GetItemKeyHeader(response), String("K17"));
    EXPECT_EQ(GetApplicationVersion(), String("1.0.0.1"));

    const std::pair<const char*, bool> names[] = {{"X-VHG-token", true}, {"x-vhg-game", true}, {"X-VHG-", true},
                                                  {"X-VHG", false},      {"Accept", false},    {"", false},
                                                  {"X-VHGtoken", false}};
    for (const auto& [name, service] : names)
        EXPECT_EQ(IsServiceHeaderName(String(name)), service) << name;
}
