#include "HttpCurlTestSupport.h"

#include "support/network/FakeTlsServer.h"

// Peers are verified: a certificate of an authority the system does not know is refused, and the
// same server is trusted once its authority is named.
TEST_F(HttpCurlTest, TlsPeersAreVerified)
{
    FakeTlsServer server("secure text");
    ASSERT_TRUE(server.IsReady());
    const String url(server.Url("/secure").c_str());

    HttpResult unknown;
    EXPECT_FALSE(mCurl.FetchString(url, eHttpMethod_Get, String(), 5, mHeaders, unknown));
    EXPECT_STREQ(unknown.mError.c_str(), "FetchString Curl Error Code: 60");
    HttpResult unknownFetch;
    EXPECT_FALSE(mCurl.Fetch(url, Location(), String("secure.bin"), 0, mHeaders, unknownFetch, nullptr, nullptr));
    EXPECT_STREQ(unknownFetch.mError.c_str(), "Curl Error Code: 60");
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(FileExists("secure.bin"));

    HttpCurl::SetCertificateFile(String(server.CaFile().c_str()));
    HttpResult trusted;
    ASSERT_TRUE(mCurl.FetchString(url, eHttpMethod_Get, String(), 5, mHeaders, trusted)) << trusted.mError.c_str();
    EXPECT_STREQ(trusted.mBody.c_str(), "secure text");
    // HTTP/1.1 is all a transfer offers, over TLS too.
    EXPECT_EQ(server.OfferedProtocols(), "http/1.1");
    HttpResult trustedFetch;
    ASSERT_TRUE(mCurl.Fetch(url, Location(), String("secure.bin"), 0, mHeaders, trustedFetch, nullptr, nullptr))
        << trustedFetch.mError.c_str();
    EXPECT_EQ(FileBytes("secure.bin"), "secure text");
    EXPECT_EQ(server.RequestCount(), 2);

    // The host name is checked too: the certificate names localhost, not the address.
    HttpResult wrongHost;
    const std::string byAddress = "https://127.0.0.1:" + std::to_string(server.Port()) + "/secure";
    EXPECT_FALSE(mCurl.FetchString(String(byAddress.c_str()), eHttpMethod_Get, String(), 5, mHeaders, wrongHost));
    EXPECT_STREQ(wrongHost.mError.c_str(), "FetchString Curl Error Code: 60");
    EXPECT_EQ(server.RequestCount(), 2);
}
