#pragma once

// An HTTPS server on 127.0.0.1 for the network tests, over OpenSSL. It makes its own certificate
// authority and a leaf certificate for "localhost" (and no address) when it starts, so no key or
// certificate is ever checked in; CaFile() names a PEM file of the authority that a client can be
// told to trust. Every request is answered 200 with the body given; handshakes a client refuses
// are counted. Connections run on threads the destructor stops and joins.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class FakeTlsServer
{
public:
    explicit FakeTlsServer(std::string body = "secure");
    ~FakeTlsServer();
    FakeTlsServer(const FakeTlsServer&) = delete;
    FakeTlsServer& operator=(const FakeTlsServer&) = delete;

    // False when the keys, certificates or the socket could not be made.
    bool IsReady() const { return mContext != nullptr && mListenFd >= 0; }
    uint16_t Port() const { return mPort; }
    // "https://localhost:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    const std::string& CaFile() const { return mCaFile; }

    int RequestCount() const { return mRequests.load(); }
    // The application protocols (ALPN) the last client offered, comma-separated ("" when none).
    std::string OfferedProtocols();
    int FailedHandshakeCount() const { return mFailedHandshakes.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);
    static int SelectProtocol(SSL* ssl, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
                              unsigned int inLength, void* server);

    std::string mBody;
    std::string mCaFile;
    SSL_CTX* mContext = nullptr;
    int mListenFd = -1;
    int mStopFd = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mRequests{0};
    std::atomic<int> mFailedHandshakes{0};
    std::mutex mMutex;
    std::string mOfferedProtocols;
    std::vector<std::thread> mThreads;
    std::thread mAcceptThread;
};
