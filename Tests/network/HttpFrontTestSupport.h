#pragma once

// The HTTP front's fixture: the front started for each test (and shut down after it, with its
// wait limit and the certificate setting restored), a loopback server and a folder location.

#include "network/Http.h"
#include "network/HttpCurl.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeHttpServer.h"

#include <gtest/gtest.h>

class HttpFrontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Http::Initialize();
        ASSERT_NE(Http::GetClient(), nullptr);
    }
    void TearDown() override
    {
        Http::Shutdown();
        Http::SetShutdownWaitLimit(0);
        HttpCurl::SetCertificateFile(String());
    }

    Ptr<ResourceConcreteLocation> Location() { return Ptr<ResourceConcreteLocation>(&mLocation); }
    String Url(const std::string& path) const { return String(mServer.Url(path).c_str()); }

    FakeHttpServer mServer;
    TempFolder mFolder{"http_front"};
    TestFolderLocation mLocation{mFolder.mPath, "<http front test folder>"};
};
