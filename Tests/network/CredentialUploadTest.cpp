// The machine identifiers and the credential upload against the loopback web services: the body
// sent, the token answer applied to the headers and the store, service documents stored as
// fields, and the failures each reported once.

#include "CredentialStoreTestSupport.h"

#include "core/thread/ThreadPool.h"
#include "network/CredentialSetValues.h"
#include "support/network/FakeWebServices.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

// What the upload callbacks reported, waited for on the test's thread.
struct UploadOutcomes
{
    struct Outcome
    {
        std::set<std::string> services;
        std::string error;
    };

    static void Record(const Set<String>& services, const String& error, void* userData)
    {
        auto* outcomes = static_cast<UploadOutcomes*>(userData);
        Outcome outcome;
        for (const String& name : services)
            outcome.services.insert(name.c_str());
        outcome.error = error.c_str();
        std::lock_guard<std::mutex> lock(outcomes->mutex);
        outcomes->seen.push_back(outcome);
        outcomes->changed.notify_all();
    }

    // The outcomes once count arrived (a hang is cut off, failing the test).
    std::vector<Outcome> Await(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return seen.size() >= count; });
        return seen;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Outcome> seen;
};

class CredentialUploadTest : public CredentialStoreTest
{
protected:
    void SetUp() override
    {
        CredentialStoreTest::SetUp();
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        // The uploads run on the two "HTTP" workers, as in the engine.
        CreateHttpThreadPool();
        ASSERT_NE(Store().Load(), nullptr);
    }
    void TearDown() override
    {
        Http::Shutdown();
        DestroyHttpThreadPool();
        CredentialStoreTest::TearDown();
    }

    UploadOutcomes::Outcome UploadOnce()
    {
        UploadOutcomes outcomes;
        Store().UploadCredentials(&UploadOutcomes::Record, &outcomes);
        std::vector<UploadOutcomes::Outcome> seen = outcomes.Await(1);
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? UploadOutcomes::Outcome{{}, "no answer"} : seen[0];
    }

    std::map<std::string, std::string> Identifiers()
    {
        const Map<String, String>* stored = CredentialValue<Map<String, String>>(*Store().Load(), "machineidentifiers");
        return stored != nullptr ? Plain(*stored) : std::map<std::string, std::string>{};
    }

    static std::string HeaderValue(const char* name)
    {
        Map<String, String> headers;
        BuildServiceHeaders(headers);
        auto it = headers.find(String(name));
        return it == headers.end() ? std::string("<absent>") : std::string(it->second.c_str());
    }

    FakeWebServices mServices;
};

TEST_F(CredentialUploadTest, MachineIdentifiersAreTheTablesKeysFromThePlatform)
{
    PropertySet* set = Store().Load();
    StoreCredentialValue(*set, "machineidentifiers", Fields({{"left_by_another_build", "x"}, {"machine_id", "old"}}));
    BuildMachineIdentifiers(GetCredentialStore());
    BuildMachineIdentifiers(GetCredentialStore());

    std::map<std::string, std::string> identifiers = Identifiers();
    EXPECT_EQ(identifiers.size(), std::size(kMachineIdentifierKeys) + 1);
    for (const char* key : kMachineIdentifierKeys)
        EXPECT_EQ(identifiers.count(key), 1u) << key;
    EXPECT_EQ(identifiers["left_by_another_build"], "x");
    EXPECT_EQ(identifiers["machine_id"], mPlatform.machineId);
    EXPECT_EQ(identifiers["machine_user"], mPlatform.userId);
    EXPECT_EQ(identifiers["platform"], mPlatform.platform);
    EXPECT_EQ(identifiers["age_restricted"], "false");
    EXPECT_EQ(identifiers["non_shipping"], "false");
    EXPECT_EQ(identifiers["system_language"], "english");
    ASSERT_EQ(identifiers["build_number"].size(), 40u);
    EXPECT_EQ(identifiers["build_number"].find_first_not_of("0123456789abcdef"), std::string::npos);
    // The "credentials" key exists from here on, and both were saved.
    EXPECT_NE(CredentialValue<CredentialMap>(*set, "credentials"), nullptr);
    RestartStore();
    EXPECT_EQ(Identifiers()["left_by_another_build"], "x");
}

TEST_F(CredentialUploadTest, IdentifiersOfAnotherTypeAreReplacedByTheTable)
{
    StoreCredentialValue(*Store().Load(), "machineidentifiers", String("not a map"));
    mPlatform.userId.clear();
    BuildMachineIdentifiers(GetCredentialStore());
    std::map<std::string, std::string> identifiers = Identifiers();
    EXPECT_EQ(identifiers.size(), std::size(kMachineIdentifierKeys));
    EXPECT_EQ(identifiers.count("machine_user"), 1u);
    EXPECT_EQ(identifiers["machine_user"], "");
}

TEST_F(CredentialUploadTest, TheBodyHoldsLoweredIdentifiersThenEachServiceWithFields)
{
    mServices.AnswerAuth("K", "T", "U", "C");
    StoreCredentialValue(*Store().Load(), "machineidentifiers", Fields({{"Machine_ID", "M\xc3\xa9"}, {"os", "L"}}));
    Store().AddCredential(String("steam"), Fields({{"Id", "7"}, {"quote", "a\"b\\c\n"}}), false, nullptr, nullptr);
    Store().AddCredential(String("bare"), Map<String, String>(), false, nullptr, nullptr);
    Store().AddCredential(String("a/b"), Fields({{"x", "1"}}), false, nullptr, nullptr);
    Store().AddCredential(String("gog"), Fields({{"user", "u"}}), false, nullptr, nullptr);

    UploadOnce();
    const std::vector<FakeHttpRequest> requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/1/auth/");
    EXPECT_EQ(requests[0].Header("X-VHG-machineId"), mPlatform.machineId);
    EXPECT_EQ(requests[0].body, "{\"machineidentifiers\":{\"machine_id\":\"M\xc3\xa9\",\"os\":\"L\"},"
                                "\"gog\":{\"user\":\"u\"},"
                                "\"steam\":{\"Id\":\"7\",\"quote\":\"a\\\"b\\\\c\\u000a\"}}");
}

TEST_F(CredentialUploadTest, AStoreWithoutServicesSendsOnlyTheIdentifiers)
{
    mServices.AnswerAuth("K", "T", "U", "C");
    UploadOnce();
    const std::vector<FakeHttpRequest> requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "{\"machineidentifiers\":{}}");
}

TEST_F(CredentialUploadTest, TheTokenAnswerSetsTheHeadersAndTheAccountURLToken)
{
    mServices.AnswerAuth("K", "T", "U", "C");
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    const UploadOutcomes::Outcome outcome = UploadOnce();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.services, (std::set<std::string>{"steam", "vhgaccount"}));

    EXPECT_EQ(HeaderValue("X-VHG-token"), "T");
    EXPECT_EQ(HeaderValue("X-VHG-customercohort"), "C");
    EXPECT_EQ(Store().GetAccountURLToken(), String("U"));
    RestartStore();
    EXPECT_EQ(Store().GetAccountURLToken(), String("U"));
    // Restarting emptied the header cache with the store.
    EXPECT_EQ(HeaderValue("X-VHG-token"), "<absent>");
}

TEST_F(CredentialUploadTest, ServiceDocumentsKeepOnlyTextAndInt32Members)
{
    struct Case
    {
        const char* document;
        std::map<std::string, std::string> stored;
    };
    const Case cases[] = {
        {"{\"count\":5,\"x\":2.5,\"y\":true,\"z\":\"s\"}", {{"count", "5"}, {"z", "s"}}},
        {"{\"big\":2147483648,\"low\":-2147483648,\"n\":null,\"o\":{},\"a\":[1]}", {{"low", "-2147483648"}}},
        {"{\"id\":\"1\",\"id\":\"2\"}", {{"id", "2"}}},
    };
    for (const Case& c : cases)
    {
        Store().ClearCredential(String("steam"));
        Store().AddCredential(String("steam"), Fields({{"before", "b"}}), false, nullptr, nullptr);
        mServices.AnswerAuth("K", "T", "U", "C", {{"steam", c.document, "success"}});
        const UploadOutcomes::Outcome outcome = UploadOnce();
        EXPECT_EQ(outcome.error, "") << c.document;
        EXPECT_EQ(StoredFields("steam"), c.stored) << c.document;
    }
}

TEST_F(CredentialUploadTest, AServiceTheAnswerNamesIsCreatedBeforeTheCallbackListsThem)
{
    mServices.AnswerAuth("K", "T", "U", "C", {{"gog", "{\"user\":\"g\"}", "success"}, {"empty", "{}", "success"}});
    const UploadOutcomes::Outcome outcome = UploadOnce();
    EXPECT_EQ(outcome.services, (std::set<std::string>{"empty", "gog", "vhgaccount"}));
    EXPECT_EQ(StoredFields("gog"), (std::map<std::string, std::string>{{"user", "g"}}));
    EXPECT_TRUE(StoredFields("empty").empty());
}

TEST_F(CredentialUploadTest, ATokenDocumentThatIsNoObjectClearsTokenAndCohort)
{
    SetServiceToken(String("old"));
    AddCustomerCohortHeader(String("oldC"));
    Store().SetAccountURLToken(String("oldU"));
    mServices.AnswerDocuments("auth", 1, "", "K", {{"token", "[\"T\"]", "success"}});
    EXPECT_EQ(UploadOnce().error, "");
    EXPECT_EQ(HeaderValue("X-VHG-token"), "<absent>");
    EXPECT_EQ(HeaderValue("X-VHG-customercohort"), "<absent>");
    EXPECT_EQ(Store().GetAccountURLToken(), String());
}

// Nested arrays inside an object member: {"user":"g","deep":[[...]]} nests depth levels in all.
static std::string NestedServiceDocument(int depth)
{
    return "{\"user\":\"g\",\"deep\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST_F(CredentialUploadTest, AnAnswerWithADocumentNestingTooDeepIsRefusedWhole)
{
    // Ten thousand nested arrays as the token, or a service document one level past the bound
    // after a good token: the callback hears the failure and nothing of the answer is applied.
    const std::vector<std::vector<FakeServiceDocument>> answers = {
        {{"token", std::string(10000, '[') + std::string(10000, ']'), "success"}},
        {{"token", "{\"account\":\"T\",\"urltoken\":\"U\"}", "success"},
         {"gog", NestedServiceDocument(kMaxServiceJsonDepth + 1), "success"}},
    };
    for (const std::vector<FakeServiceDocument>& documents : answers)
    {
        SetServiceToken(String("old"));
        Store().SetAccountURLToken(String("oldU"));
        mServices.AnswerDocuments("auth", 1, "", "K", documents);
        const UploadOutcomes::Outcome outcome = UploadOnce();
        EXPECT_EQ(outcome.error, "Parse Error");
        EXPECT_EQ(outcome.services.count("gog"), 0u);
        EXPECT_EQ(HeaderValue("X-VHG-token"), "old");
        EXPECT_EQ(Store().GetAccountURLToken(), String("oldU"));
    }
    // At the bound the document is read.
    mServices.AnswerDocuments("auth", 1, "", "K", {{"gog", NestedServiceDocument(kMaxServiceJsonDepth), "success"}});
    EXPECT_EQ(UploadOnce().error, "");
    EXPECT_EQ(StoredFields("gog"), (std::map<std::string, std::string>{{"user", "g"}}));
}

TEST_F(CredentialUploadTest, ATokenWithoutUrlTokenOrWithANumberAccountClearsThem)
{
    Store().SetAccountURLToken(String("oldU"));
    SetServiceToken(String("old"));
    mServices.AnswerDocuments("auth", 1, "", "K", {{"token", "{\"account\":5,\"customercohort\":\"C\"}", "success"}});
    EXPECT_EQ(UploadOnce().error, "");
    EXPECT_EQ(HeaderValue("X-VHG-token"), "<absent>");
    EXPECT_EQ(HeaderValue("X-VHG-customercohort"), "C");
    EXPECT_EQ(Store().GetAccountURLToken(), String());
}

TEST_F(CredentialUploadTest, AnAnswerWithoutTokenLeavesTheTokensAsTheyWere)
{
    SetServiceToken(String("old"));
    Store().SetAccountURLToken(String("oldU"));
    mServices.AnswerDocuments("auth", 1, "", "K", {{"steam", "{\"id\":\"7\"}", "success"}});
    EXPECT_EQ(UploadOnce().error, "");
    EXPECT_EQ(HeaderValue("X-VHG-token"), "old");
    EXPECT_EQ(Store().GetAccountURLToken(), String("oldU"));
}

TEST_F(CredentialUploadTest, AFailedRequestReportsItsErrorAndStoresNothing)
{
    // No route: the services answer 404.
    const UploadOutcomes::Outcome outcome = UploadOnce();
    EXPECT_NE(outcome.error.find("404"), std::string::npos) << outcome.error;
    EXPECT_TRUE(outcome.services.empty());
    EXPECT_EQ(HeaderValue("X-VHG-token"), "<absent>");
    Set<String> services;
    Store().GetCredentialList(services);
    EXPECT_TRUE(services.empty());
    Http::Shutdown();
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(CredentialUploadTest, AnAnswerThatIsNoManifestReportsItsErrorWithTheCurrentList)
{
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    FakeHttpResponse response;
    response.headers = {{"X-VHG-itemKey", "K"}};
    response.body = "{\"Ktoken\":{\"account\":\"T\"}}";
    mServices.Server().Route("/1/auth/", response);
    const UploadOutcomes::Outcome outcome = UploadOnce();
    EXPECT_EQ(outcome.error, "Missing Manifest");
    EXPECT_EQ(outcome.services, (std::set<std::string>{"steam"}));
    EXPECT_EQ(HeaderValue("X-VHG-token"), "<absent>");
}

TEST_F(CredentialUploadTest, AddingWithUploadSendsAndTwoUploadsEachCallBackOnce)
{
    mServices.AnswerAuth("K", "T", "U", "C");
    UploadOutcomes outcomes;
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), true, &UploadOutcomes::Record, &outcomes);
    Store().UploadCredentials(&UploadOutcomes::Record, &outcomes);
    const std::vector<UploadOutcomes::Outcome> seen = outcomes.Await(2);
    ASSERT_EQ(seen.size(), 2u);
    for (const UploadOutcomes::Outcome& outcome : seen)
    {
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.services, (std::set<std::string>{"steam", "vhgaccount"}));
    }
    EXPECT_EQ(mServices.Requests().size(), 2u);
    Http::Shutdown();
    EXPECT_EQ(outcomes.seen.size(), 2u);
}

TEST_F(CredentialUploadTest, ShuttingDownEndsAnUploadInFlightWithOneFailure)
{
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    FakeHttpResponse silent;
    silent.fault = FakeHttpFault::Silence;
    mServices.Server().Route("/1/auth/", silent);
    UploadOutcomes outcomes;
    Store().UploadCredentials(&UploadOutcomes::Record, &outcomes);
    mServices.Server().WaitForRequests(1);

    Http::Shutdown();
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
    const std::vector<UploadOutcomes::Outcome> seen = outcomes.Await(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].error, "");
    EXPECT_TRUE(seen[0].services.empty());
    EXPECT_EQ(StoredFields("steam"), (std::map<std::string, std::string>{{"id", "7"}}));
}

} // namespace
