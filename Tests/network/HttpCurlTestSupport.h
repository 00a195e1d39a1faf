#pragma once

// The network tests' fixture: an HttpCurl started for each test, a loopback HTTP server, a folder
// location for fetched and pushed resources, and the reference digest of a body.

#include "network/HttpCurl.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>

class HttpCurlTest : public ::testing::Test
{
protected:
    void SetUp() override { mCurl.Initialize(); }
    void TearDown() override
    {
        mCurl.Shutdown();
        HttpCurl::SetCertificateFile(String());
    }

    Ptr<ResourceConcreteLocation> Location() { return Ptr<ResourceConcreteLocation>(&mLocation); }

    bool FetchInto(const std::string& path, const char* name, int32_t expectedSize, HttpResult& result)
    {
        return mCurl.Fetch(String(mServer.Url(path).c_str()), Location(), String(name), expectedSize, mHeaders, result,
                           nullptr, nullptr);
    }

    bool FetchString(const std::string& path, int32_t method, const char* body, HttpResult& result,
                     int32_t timeout = 10)
    {
        return mCurl.FetchString(String(mServer.Url(path).c_str()), method, String(body), timeout, mHeaders, result);
    }

    // The bytes of a file of the folder ("" when it does not exist).
    std::string FileBytes(const char* name) const
    {
        std::ifstream file(mFolder.mPath / name, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    bool FileExists(const char* name) const { return std::filesystem::exists(mFolder.mPath / name); }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream(mFolder.mPath / name, std::ios::binary) << bytes;
    }

    static std::string ReferenceMD5(const std::string& bytes)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < size; ++i)
        {
            text += kHex[digest[i] >> 4];
            text += kHex[digest[i] & 15];
        }
        return text;
    }

    static std::string Pattern(size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
        return bytes;
    }

    FakeHttpServer mServer;
    TempFolder mFolder{"http"};
    TestFolderLocation mLocation{mFolder.mPath, "<http test folder>"};
    Map<String, String> mHeaders;
    HttpCurl mCurl;
};
