#pragma once

// The face of the engine's HTTP client: everything that talks HTTP calls these, never HttpCurl.
// The front owns the one HttpCurl, gives every request its content-type and accept headers,
// keeps web-service headers ("X-VHG-...") off every URL outside the services' origin, counts the
// queued requests that shutdown waits for and refuses new transfers once shutdown has begun.
// Initialize and Shutdown run on the main thread; the rest on any thread.
//
// A request's header map is the caller's own and is updated in place: afterwards it holds the
// headers that were sent. A refused request (no client, or shutting down) answers false and
// leaves the result untouched: a false result with an empty error means no transfer was tried.

#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "network/HttpResult.h"

#include <cstdint>

class HttpCurl;
class ResourceConcreteLocation;

namespace Http
{

// How long Shutdown waits for queued requests and running transfers, once it has told the
// transfers to stop.
inline constexpr uint32_t kShutdownWaitMs = 10000;

// Creates the client when none exists; in every case clears the shutting-down flag.
void Initialize();
// Sets the shutting-down flag and aborts the running transfers, without waiting: a transfer that
// waits for a silent server ends at its next progress report (within a second), so work queued on
// the HTTP pool behind it gets a worker. Later requests are refused.
void BeginShutdown();
// Begins the shutdown as BeginShutdown does, waits (at most the wait limit) until
// no queued request is pending and no transfer runs, then shuts the client down and deletes it.
// A transfer still running at the limit keeps its client: the client is then left, not deleted.
void Shutdown();
bool IsShuttingDown();
// The queued-request count (the request layer brackets every queued request with these).
void AddPendingRequest();
void RemovePendingRequest();
int32_t GetPendingRequestCount();
// The client, or null (tests).
HttpCurl* GetClient();
// The shutdown wait limit in milliseconds (tests shorten it; 0 restores kShutdownWaitMs).
void SetShutdownWaitLimit(uint32_t milliseconds);

// Adds "Content-Type" and "Accept" = "application/json" where the map has no such key.
void SetDefaultHeaders(Map<String, String>& headers);
// Fetches into the named resource ("Content-Type" and "Accept" = "application/octet-stream").
bool FetchToStream(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t expectedSize,
                   Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress, void* progressData);
// Uploads the named resource ("Content-Type" = "application/octet-stream").
bool PushStream(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t size,
                Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress, void* progressData);
bool FetchString(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                 Map<String, String>& headers, HttpResult& result);

// "NONE", "GET", "POST", "PUT", "DELETE" for codes 0 to 4; null for any other.
const char* GetMethodName(int32_t code);

} // namespace Http
