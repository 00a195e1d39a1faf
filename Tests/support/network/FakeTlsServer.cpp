#include "support/network/FakeTlsServer.h"

#include "support/network/LoopbackSockets.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

EVP_PKEY* MakeKey()
{
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `commonName` and `key`, signed by the issuer's key (itself when issuer is null).
X509* MakeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    bool ok = true;
    if (issuer == nullptr)
    {
        ok = ok && AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    }
    else
    {
        ok = ok && AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(certificate, signer, NID_subject_alt_name, "DNS:localhost");
        ok = ok && AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        ok = ok && AddExtension(certificate, signer, NID_authority_key_identifier, "keyid");
    }
    if (!ok || X509_sign(certificate, issuerKey, EVP_sha256()) == 0)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

std::string NewCaFilePath()
{
    static std::atomic<int> sequence{0};
    return (std::filesystem::temp_directory_path() /
            ("engine_test_ca_" + std::to_string(getpid()) + "_" + std::to_string(sequence++) + ".pem"))
        .string();
}

} // namespace

FakeTlsServer::FakeTlsServer(std::string body) : mBody(std::move(body))
{
    mStopFd = eventfd(0, EFD_CLOEXEC);
    EVP_PKEY* caKey = MakeKey();
    EVP_PKEY* leafKey = MakeKey();
    X509* ca = caKey != nullptr ? MakeCertificate("Engine Test CA", caKey, nullptr, caKey, 1) : nullptr;
    X509* leaf = ca != nullptr && leafKey != nullptr ? MakeCertificate("localhost", leafKey, ca, caKey, 2) : nullptr;
    if (leaf != nullptr)
    {
        mCaFile = NewCaFilePath();
        if (FILE* file = fopen(mCaFile.c_str(), "w"))
        {
            PEM_write_X509(file, ca);
            fclose(file);
        }
        mContext = SSL_CTX_new(TLS_server_method());
        if (mContext != nullptr &&
            (SSL_CTX_use_certificate(mContext, leaf) != 1 || SSL_CTX_use_PrivateKey(mContext, leafKey) != 1))
        {
            SSL_CTX_free(mContext);
            mContext = nullptr;
        }
    }
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(leafKey);
    EVP_PKEY_free(caKey);
    if (mContext == nullptr)
        return;
    SSL_CTX_set_alpn_select_cb(mContext, &FakeTlsServer::SelectProtocol, this);
    mListenFd = OpenLoopbackListener(mPort);
    if (mListenFd >= 0)
        mAcceptThread = std::thread([this] { AcceptLoop(); });
}

FakeTlsServer::~FakeTlsServer()
{
    mStopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mStopFd, &one, sizeof(one));
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    for (std::thread& thread : mThreads)
        thread.join();
    if (mListenFd >= 0)
        close(mListenFd);
    close(mStopFd);
    SSL_CTX_free(mContext);
    if (!mCaFile.empty())
        std::filesystem::remove(mCaFile);
}

std::string FakeTlsServer::Url(const std::string& path) const
{
    return "https://localhost:" + std::to_string(mPort) + path;
}

int FakeTlsServer::SelectProtocol(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
                                  unsigned int inLength, void* server)
{
    std::string offered;
    bool http11 = false;
    for (unsigned int at = 0; at < inLength;)
    {
        const unsigned int length = in[at];
        if (at + 1 + length > inLength)
            break;
        const std::string name(reinterpret_cast<const char*>(in + at + 1), length);
        offered += (offered.empty() ? "" : ",") + name;
        if (name == "http/1.1")
        {
            http11 = true;
            *out = in + at + 1;
            *outLength = static_cast<unsigned char>(length);
        }
        at += 1 + length;
    }
    FakeTlsServer* self = static_cast<FakeTlsServer*>(server);
    std::lock_guard<std::mutex> lock(self->mMutex);
    self->mOfferedProtocols = offered;
    return http11 ? SSL_TLSEXT_ERR_OK : SSL_TLSEXT_ERR_NOACK;
}

std::string FakeTlsServer::OfferedProtocols()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOfferedProtocols;
}

void FakeTlsServer::AcceptLoop()
{
    pollfd fds[2] = {{mListenFd, POLLIN, 0}, {mStopFd, POLLIN, 0}};
    while (!mStopping)
    {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (mStopping || (fds[1].revents & POLLIN) != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mMutex);
        mThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

void FakeTlsServer::Serve(int fd)
{
    // OpenSSL writes to the socket with write(): a client that has gone (one that refused the
    // certificate) would raise SIGPIPE, which this thread keeps to itself as a failed write.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // Blocking calls with a receive limit: a client that stalls cannot hold the server's end.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    SSL* ssl = SSL_new(mContext);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1)
    {
        ++mFailedHandshakes;
        SSL_free(ssl);
        close(fd);
        return;
    }
    std::string received;
    char chunk[4096];
    while (!mStopping)
    {
        const size_t headEnd = received.find("\r\n\r\n");
        if (headEnd != std::string::npos)
        {
            received.erase(0, headEnd + 4);
            ++mRequests;
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mBody.size()) +
                                       "\r\nContent-Type: text/plain\r\n\r\n" + mBody;
            if (SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) <= 0)
                break;
            continue;
        }
        if (SSL_pending(ssl) == 0)
        {
            pollfd fds[2] = {{fd, POLLIN, 0}, {mStopFd, POLLIN, 0}};
            if ((poll(fds, 2, -1) < 0 && errno != EINTR) || (fds[1].revents & POLLIN) != 0)
                break;
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
        }
        const int got = SSL_read(ssl, chunk, sizeof(chunk));
        if (got <= 0)
            break;
        received.append(chunk, static_cast<size_t>(got));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    close(fd);
}
