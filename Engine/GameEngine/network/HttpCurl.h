#pragma once

// The transfer layer of the engine's HTTP client, over libcurl's easy interface: a fetch that
// writes the response body into a resource of a location (resuming a partial one), a push that
// uploads a resource, and a string fetch that keeps the response text and takes a request method.
// Each transfer blocks its thread, fills the caller's HttpResult and records one telemetry event.
// One instance exists, made and deleted by the HTTP front; transfers may run on several threads at
// once, each with its own easy handle.
//
// Transfers verify TLS peers and host names against the system's certificate store (or the
// certificate file set with SetCertificateFile), speak HTTP/1.1, accept only http and https for
// the request and for redirects (at most five), and let no body of a non-2xx answer reach a
// resource. String fetches keep at most kMaxStringBytes of response text. Redirects are followed
// as network/HttpRedirect.h decides: the caller's headers go to the origin it addressed alone,
// and a request with web-service headers ("X-VHG-...") leaves that origin for no redirect. Every
// transfer watches the abort flag (AbortTransfers) through libcurl's transfer-info callback and
// ends with libcurl's "aborted by callback" code once it is set.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "network/HttpMethod.h"
#include "network/HttpResult.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

class ResourceConcreteLocation;

class HttpCurl
{
public:
    // A string fetch that receives more than this fails with libcurl's write error.
    static constexpr int64_t kMaxStringBytes = 64ll << 20;
    static constexpr int32_t kMaxRedirects = 5;

    // The pool starts empty. libcurl itself, with its global set-up, opens on the first transfer
    // (network/CurlLibrary.h) and stays open for the process. OpenSSL 3 guards its own shared
    // state, so the locking step older versions needed has nothing to do.
    void Initialize();
    // Cleans every pooled handle up. Called once no transfer runs.
    void Shutdown();

    bool Fetch(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t expectedSize,
               const Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress,
               void* progressData);
    bool Push(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t size,
              const Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress,
              void* progressData);
    bool FetchString(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                     const Map<String, String>& headers, HttpResult& result);

    // The pool of easy handles: the first free one (reset), or a new one when forceNew is set or
    // none is free; null when libcurl cannot make one.
    void* AcquireHandle(bool forceNew);
    void ReleaseHandle(void* handle, bool destroy);
    int32_t GetPooledHandleCount();

    // Codes, phase times and payload figures of a completed transfer (kind 1: download figures;
    // any other kind: upload figures), and their telemetry values.
    static void CollectResultInfo(HttpResult& result, int32_t kind, void* handle);
    static void LogResultInfo(const HttpResult& result);

    // A PEM file of the certificate authorities to trust instead of the system's store (empty: the
    // system's). Only tests set it; it applies to transfers that start afterwards.
    static void SetCertificateFile(const String& path);

    // Ends every running transfer of this client at its next progress report (at least once a
    // second while it waits) and every later one at its first; the shutdown of the HTTP front.
    void AbortTransfers() { mbAborting.store(true); }
    bool IsAborting() const { return mbAborting.load(); }

private:
    CriticalSection mPoolLock;
    Map<void*, bool> mPool; // easy handle to "in use"
    std::atomic<bool> mbAborting{false};
};

// The result step of a string fetch that libcurl completed: no byte received is "FetchString Empty
// Result" (whatever the status), a status other than 0 and 2xx is "Http Status: <code>; <text>",
// anything else succeeds with the text as the body. Answers whether it succeeded.
bool FinishStringFetch(int64_t bytesReceived, const String& responseText, HttpResult& result);
