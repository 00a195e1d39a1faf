#pragma once

// Where a transfer goes when its answer redirects it, decided here for every request of the client
// (libcurl itself follows none: it would send every header of the request on to wherever the
// answer points). The caller's headers were written for the origin it addressed (scheme, host and
// port):
// - a redirect within that origin is followed with all of them;
// - a request that carries web-service headers ("X-VHG-...") follows none that leaves the origin:
//   those headers name the game, the machine and the account, and a service sends its callers
//   nowhere else; the redirect itself is the answer;
// - any other request follows one that leaves the origin with its content-type and accept headers
//   alone: the rest (a script's own API key) stays behind, on that hop and every later one.
// At most HttpCurl::kMaxRedirects redirects are followed (one more ends the transfer with libcurl's
// too-many-redirects code), to http and https only (libcurl refuses any other scheme). A 303
// answer, and a 301 or 302 answer to a POST, turn the request into a GET without a body; any other
// redirect repeats the request with its method and body.

#include "containers/Map.h"
#include "core/text/String.h"

#include <cstdint>

enum class HttpRedirectStep
{
    Follow,                  // with every header of the request
    FollowWithoutOwnHeaders, // with the content-type and accept headers alone
    Refuse,                  // the redirect is the answer
};

HttpRedirectStep DecideHttpRedirect(const String& requestUrl, const String& target, bool carriesServiceHeaders);

// Whether a request header goes on to another origin: "Content-Type" and "Accept" (any case).
bool IsHeaderKeptElsewhere(const String& name);

// What a transfer does before its request goes out again: its sinks forget the redirect's answer
// and, unless the request became a GET, its upload starts over.
struct HttpRedirectRestart
{
    void (*restart)(void* transfer, bool becameGet) = nullptr;
    void* transfer = nullptr;
};

// curl_easy_perform on a handle whose options are all set (the header list made from `headers`),
// repeated for every redirect that DecideHttpRedirect lets it follow; `method` is the request's
// HttpMethod code. Answers libcurl's code of the last request (the handle then holds its answer)
// and, in redirectSeconds, the time the requests before it took.
int32_t PerformFollowingRedirects(void* handle, const String& url, int32_t method, const Map<String, String>& headers,
                                  const HttpRedirectRestart& restart, double& redirectSeconds);
