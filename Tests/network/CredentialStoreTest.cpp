// The credential store: the file in "<User>/", its first creation, an unreadable file kept aside,
// and every local operation on the services' fields and the account's URL token.

#include "CredentialStoreTestSupport.h"

#include "network/CredentialSetValues.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"

#include <thread>

namespace
{

std::set<std::string> ServiceNames(CredentialStore& store)
{
    Set<String> services;
    store.GetCredentialList(services);
    std::set<std::string> names;
    for (const String& name : services)
        names.insert(name.c_str());
    return names;
}

TEST_F(CredentialStoreTest, TheFirstLoadCreatesAnEmptyCredentialFile)
{
    ASSERT_FALSE(std::filesystem::exists(UserFile()));
    PropertySet* set = Store().Load();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(std::filesystem::exists(UserFile()));
    EXPECT_FALSE(FileBytes().empty());
    EXPECT_EQ(Store().Load(), set);

    RestartStore();
    ASSERT_NE(Store().Load(), nullptr);
    EXPECT_TRUE(ServiceNames(Store()).empty());
    EXPECT_EQ(Store().GetAccountURLToken(), String());
}

// Without a "<User>/" location nothing loads, nothing changes and no callback waits.
class CredentialStoreWithoutUserTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        CredentialStore::Create();
    }
    void TearDown() override
    {
        CredentialStore::Destroy();
        ServiceTest::TearDown();
    }
};

void RecordUpload(const Set<String>& services, const String& error, void* userData)
{
    auto* seen = static_cast<std::string*>(userData);
    *seen = std::to_string(services.size()) + " " + error.c_str();
}

TEST_F(CredentialStoreWithoutUserTest, NothingLoadsAndAnUploadSaysSoAtOnce)
{
    CredentialStore& store = *GetCredentialStore();
    EXPECT_EQ(store.Load(), nullptr);
    store.AddCredential(String("steam"), CredentialStoreTest::Fields({{"id", "7"}}), false, nullptr, nullptr);
    Set<String> services;
    store.GetCredentialList(services);
    EXPECT_TRUE(services.empty());
    EXPECT_FALSE(store.Write());

    std::string seen;
    store.UploadCredentials(&RecordUpload, &seen);
    EXPECT_EQ(seen, "0 No Credentials");
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(CredentialStoreTest, OffTheMainThreadNothingLoadsBeforeTheMainThreadDid)
{
    PropertySet* loaded = reinterpret_cast<PropertySet*>(1);
    String token("unset");
    std::thread([&] {
        loaded = Store().Load();
        token = Store().GetAccountURLToken();
    }).join();
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(token, String());
    EXPECT_FALSE(std::filesystem::exists(UserFile()));

    ASSERT_NE(Store().Load(), nullptr);
    std::thread([&] { loaded = Store().Load(); }).join();
    EXPECT_NE(loaded, nullptr);
}

TEST_F(CredentialStoreTest, ServicesAreAddedUpdatedListedAndClearedByExactName)
{
    Store().AddCredential(String("Steam"), Fields({{"id", "7"}, {"name", "A"}}), false, nullptr, nullptr);
    Store().AddCredential(String("steam"), Fields({{"id", "8"}}), false, nullptr, nullptr);
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"Steam", "steam"}));

    // A new map replaces the old one whole; an empty one keeps it.
    Store().AddCredential(String("Steam"), Fields({{"level", "3"}}), false, nullptr, nullptr);
    EXPECT_EQ(StoredFields("Steam"), (std::map<std::string, std::string>{{"level", "3"}}));
    Store().AddCredential(String("Steam"), Map<String, String>(), false, nullptr, nullptr);
    EXPECT_EQ(StoredFields("Steam"), (std::map<std::string, std::string>{{"level", "3"}}));

    // An update sets the named fields and keeps the others; an unknown service is created.
    Store().UpdateCredential(String("Steam"), Fields({{"level", "4"}, {"name", "B"}}));
    EXPECT_EQ(StoredFields("Steam"), (std::map<std::string, std::string>{{"level", "4"}, {"name", "B"}}));
    Store().UpdateCredential(String("gog"), Fields({{"user", "u"}}));
    EXPECT_EQ(StoredFields("gog"), (std::map<std::string, std::string>{{"user", "u"}}));

    Store().ClearCredential(String("steam"));
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"Steam", "gog"}));

    // Everything was saved: a restarted store reads the same from the file.
    RestartStore();
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"Steam", "gog"}));
    EXPECT_EQ(StoredFields("Steam"), (std::map<std::string, std::string>{{"level", "4"}, {"name", "B"}}));
}

TEST_F(CredentialStoreTest, AnEmptyMapMakesANewServiceWithoutData)
{
    Store().AddCredential(String("gog"), Map<String, String>(), false, nullptr, nullptr);
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"gog"}));
    CredentialMap services = CopyCredentials(*Store().Load());
    EXPECT_TRUE((CredentialValue<Map<String, String>>(services[String("gog")], "data") == nullptr));
}

TEST_F(CredentialStoreTest, GettingAServiceFillsTheMapOrReportsItMissing)
{
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    Store().AddCredential(String("bare"), Map<String, String>(), false, nullptr, nullptr);

    Map<String, String> data = Fields({{"id", "old"}, {"kept", "k"}});
    String error;
    Store().GetCredential(String("steam"), data, error);
    EXPECT_EQ(Plain(data), (std::map<std::string, std::string>{{"id", "7"}, {"kept", "k"}}));
    EXPECT_EQ(error, String());

    Map<String, String> untouched = Fields({{"kept", "k"}});
    String missing;
    Store().GetCredential(String("Steam"), untouched, missing);
    EXPECT_EQ(missing, String("Missing"));
    EXPECT_EQ(Plain(untouched), (std::map<std::string, std::string>{{"kept", "k"}}));

    String bareError("before");
    Store().GetCredential(String("bare"), untouched, bareError);
    EXPECT_EQ(bareError, String("before"));
    EXPECT_EQ(Plain(untouched), (std::map<std::string, std::string>{{"kept", "k"}}));
}

TEST_F(CredentialStoreTest, ClearingAnUnknownServiceDoesNotWriteTheFile)
{
    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    std::filesystem::remove(UserFile());
    Store().ClearCredential(String("gog"));
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
    EXPECT_TRUE(Store().Write());
    EXPECT_TRUE(std::filesystem::exists(UserFile()));
}

TEST_F(CredentialStoreTest, TheAccountURLTokenIsKeptInTheAccountService)
{
    EXPECT_EQ(Store().GetAccountURLToken(), String());
    Store().SetAccountURLToken(String());
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"vhgaccount"}));
    EXPECT_EQ(Store().GetAccountURLToken(), String());

    Store().SetAccountURLToken(String("U1"));
    RestartStore();
    EXPECT_EQ(Store().GetAccountURLToken(), String("U1"));

    // A token of another type reads as none.
    PropertySet* set = Store().Load();
    CredentialMap services = CopyCredentials(*set);
    StoreCredentialValue(services[String("vhgaccount")], "url_token", int32_t{5});
    StoreCredentialValue(*set, "credentials", services);
    EXPECT_EQ(Store().GetAccountURLToken(), String());
}

TEST_F(CredentialStoreTest, AnUnreadableFileIsKeptAsideAndReplacedByAnEmptySet)
{
    const std::string garbage = "not a property set\n";
    {
        std::ofstream file(UserFile(), std::ios::binary);
        file << garbage;
    }
    ASSERT_NE(Store().Load(), nullptr);
    EXPECT_TRUE(ServiceNames(Store()).empty());
    EXPECT_EQ(FileBytes(CredentialStore::kUnreadableFileName), garbage);
    EXPECT_NE(FileBytes(), garbage);

    Store().AddCredential(String("steam"), Fields({{"id", "7"}}), false, nullptr, nullptr);
    RestartStore();
    EXPECT_EQ(ServiceNames(Store()), (std::set<std::string>{"steam"}));
}

TEST_F(CredentialStoreTest, InAFolderTheFileIsReadableByItsOwnerAlone)
{
    // The engine's own folder location over a folder of the test, newer than the fixture's.
    TempFolder folder{"credentials_mode"};
    ResourceConcreteLocation_Directory user(
        Symbol(CredentialStore::kLocationName),
        ResourceDirectory::CreatePlatformDirectory(String((folder.mPath.string() + "/").c_str()), false));
    const std::filesystem::path file = folder.mPath / CredentialStore::kFileName;
    {
        std::ofstream stale(file, std::ios::binary);
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    ResourceDirectory::RefreshAll();

    // The empty file is unreadable: kept aside, replaced and restricted.
    ASSERT_NE(Store().Load(), nullptr);
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    EXPECT_EQ(std::filesystem::status(file).permissions(), ownerOnly);
    Store().SetAccountURLToken(String("U"));
    EXPECT_EQ(std::filesystem::status(file).permissions(), ownerOnly);
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
    DestroyStore();
    CredentialStore::Create();
}

} // namespace
