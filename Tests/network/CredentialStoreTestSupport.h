#pragma once

// The credential store's fixture: the web-service fixture, a "<User>/" folder of its own and a
// "<Temp>/" folder for the answers' documents, the one store created for each test and destroyed
// after it, so that every test starts from an empty folder.

#include "ServiceTestSupport.h"

#include "network/CredentialStore.h"
#include "network/NetworkDocumentCache.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class CredentialStoreTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        CredentialStore::Create();
        ASSERT_NE(GetCredentialStore(), nullptr);
    }
    void TearDown() override
    {
        Http::Shutdown();
        DestroyStore();
        ServiceTest::TearDown();
    }

    CredentialStore& Store() { return *GetCredentialStore(); }

    // Ends the store and forgets its cached set, as an engine restart does.
    void DestroyStore() { CredentialStore::Destroy(); }
    void RestartStore()
    {
        DestroyStore();
        CredentialStore::Create();
    }

    std::filesystem::path UserFile(const char* name = CredentialStore::kFileName) const
    {
        return mUserFolder.mPath / name;
    }
    std::string FileBytes(const char* name = CredentialStore::kFileName) const
    {
        std::ifstream file(UserFile(name), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

public:
    static Map<String, String> Fields(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        Map<String, String> fields;
        for (const auto& [name, value] : entries)
            fields[String(name)] = String(value);
        return fields;
    }

protected:
    static std::map<std::string, std::string> Plain(const Map<String, String>& fields)
    {
        std::map<std::string, std::string> plain;
        for (const auto& [name, value] : fields)
            plain[name.c_str()] = value.c_str();
        return plain;
    }
    std::map<std::string, std::string> StoredFields(const char* service)
    {
        Map<String, String> data;
        String error;
        Store().GetCredential(String(service), data, error);
        return Plain(data);
    }

    TempFolder mUserFolder{"credentials_user"};
    TestFolderLocation mUser{mUserFolder.mPath, CredentialStore::kLocationName};
    TempFolder mTempFolder{"credentials_temp"};
    TestFolderLocation mTemp{mTempFolder.mPath, NetworkDocumentCache::kTempLocationName};
};
