#include "network/Http.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "network/HttpCurl.h"
#include "network/ServiceHeaders.h"
#include "network/ServiceURL.h"
#include "os/Sleep.h"

#include <atomic>
#include <new>

namespace
{

constexpr uint32_t kShutdownPollMs = 100;

std::atomic<HttpCurl*> gClient{nullptr};
std::atomic<bool> gShuttingDown{false};
std::atomic<int32_t> gPendingRequests{0};
// Transfers between the gate and their return: shutdown deletes the client only once none runs.
std::atomic<int32_t> gTransfersRunning{0};
std::atomic<uint32_t> gShutdownWaitLimitMs{Http::kShutdownWaitMs};

// Holds a transfer's place from the gate to its return. The count rises before the flag is read
// and shutdown sets the flag before it reads the count, so one of the two always sees the other.
class TransferGate
{
public:
    TransferGate() { gTransfersRunning.fetch_add(1); }
    ~TransferGate() { gTransfersRunning.fetch_sub(1); }
    TransferGate(const TransferGate&) = delete;
    TransferGate& operator=(const TransferGate&) = delete;

    // The client to run the transfer on, or null when requests are refused.
    HttpCurl* Client() const { return gShuttingDown.load() ? nullptr : gClient.load(); }
};

// Web-service headers name the game, the machine and the account: they go to the services'
// origin alone, never to another host a caller or a server names.
void DropServiceHeadersElsewhere(const String& url, Map<String, String>& headers)
{
    bool carries = false;
    for (const auto& entry : headers)
        carries = carries || IsServiceHeaderName(entry.first);
    if (!carries || IsServiceOrigin(url))
        return;
    for (auto it = headers.begin(); it != headers.end();)
        it = IsServiceHeaderName(it->first) ? headers.erase(it) : std::next(it);
}

} // namespace

namespace Http
{

void Initialize()
{
    if (gClient.load() == nullptr)
    {
        gPendingRequests.store(0);
        HttpCurl* client = new (std::nothrow) HttpCurl;
        if (client != nullptr)
            client->Initialize();
        gClient.store(client);
    }
    gShuttingDown.store(false);
}

void BeginShutdown()
{
    HttpCurl* client = gClient.load();
    if (client == nullptr)
        return;
    gShuttingDown.store(true);
    client->AbortTransfers();
}

void Shutdown()
{
    HttpCurl* client = gClient.load();
    if (client == nullptr)
        return;
    BeginShutdown();
    const uint32_t limit = gShutdownWaitLimitMs.load();
    uint32_t waited = 0;
    while ((gPendingRequests.load() > 0 || gTransfersRunning.load() > 0) && waited < limit)
    {
        os::SleepMilliseconds(kShutdownPollMs);
        waited += kShutdownPollMs;
    }
    gClient.store(nullptr);
    if (gTransfersRunning.load() > 0)
    {
        // Deleting the client under a running transfer would pull its handles away; it is left.
        EngineLog(LogLevel::Report, "Http", "shutdown gave up waiting for running transfers");
        return;
    }
    if (gPendingRequests.load() > 0)
        EngineLog(LogLevel::Report, "Http", "shutdown gave up waiting for queued requests");
    client->Shutdown();
    delete client;
}

bool IsShuttingDown()
{
    return gShuttingDown.load();
}

void AddPendingRequest()
{
    gPendingRequests.fetch_add(1);
}

void RemovePendingRequest()
{
    gPendingRequests.fetch_sub(1);
}

int32_t GetPendingRequestCount()
{
    return gPendingRequests.load();
}

HttpCurl* GetClient()
{
    return gClient.load();
}

void SetShutdownWaitLimit(uint32_t milliseconds)
{
    gShutdownWaitLimitMs.store(milliseconds != 0 ? milliseconds : kShutdownWaitMs);
}

void SetDefaultHeaders(Map<String, String>& headers)
{
    const String json("application/json");
    if (headers.find(String("Content-Type")) == headers.end())
        headers[String("Content-Type")] = json;
    if (headers.find(String("Accept")) == headers.end())
        headers[String("Accept")] = json;
}

bool FetchToStream(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t expectedSize,
                   Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress, void* progressData)
{
    headers[String("Content-Type")] = String("application/octet-stream");
    headers[String("Accept")] = String("application/octet-stream");
    SetDefaultHeaders(headers);
    DropServiceHeadersElsewhere(url, headers);
    TransferGate gate;
    HttpCurl* client = gate.Client();
    if (client == nullptr)
        return false;
    return client->Fetch(std::move(url), std::move(location), std::move(resourceName), expectedSize, headers, result,
                         progress, progressData);
}

bool PushStream(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t size,
                Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress, void* progressData)
{
    headers[String("Content-Type")] = String("application/octet-stream");
    SetDefaultHeaders(headers);
    DropServiceHeadersElsewhere(url, headers);
    TransferGate gate;
    HttpCurl* client = gate.Client();
    if (client == nullptr)
        return false;
    return client->Push(std::move(url), std::move(location), std::move(resourceName), size, headers, result, progress,
                        progressData);
}

bool FetchString(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                 Map<String, String>& headers, HttpResult& result)
{
    SetDefaultHeaders(headers);
    DropServiceHeadersElsewhere(url, headers);
    TransferGate gate;
    HttpCurl* client = gate.Client();
    if (client == nullptr)
        return false;
    return client->FetchString(url, method, body, timeoutSeconds, headers, result);
}

const char* GetMethodName(int32_t code)
{
    constexpr const char* kNames[] = {"NONE", "GET", "POST", "PUT", "DELETE"};
    if (code < 0 || code >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])))
        return nullptr;
    return kNames[code];
}

} // namespace Http
