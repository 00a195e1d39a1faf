#include "network/HttpRedirect.h"

#include "core/diag/Diagnostics.h"
#include "network/HttpCurl.h"
#include "network/HttpCurlOptions.h"
#include "network/HttpMethod.h"
#include "network/HttpOrigin.h"
#include "network/ServiceHeaders.h"

#include "network/CurlLibrary.h"

#include <memory>
#include <new>

namespace
{

bool BecomesGet(long status, int32_t method)
{
    const bool isGet = method == eHttpMethod_Get || method == eHttpMethod_None;
    return (status == 303 && !isGet) || ((status == 301 || status == 302) && method == eHttpMethod_Post);
}

bool CarriesServiceHeaders(const Map<String, String>& headers)
{
    for (const auto& entry : headers)
        if (IsServiceHeaderName(entry.first))
            return true;
    return false;
}

} // namespace

HttpRedirectStep DecideHttpRedirect(const String& requestUrl, const String& target, bool carriesServiceHeaders)
{
    if (IsSameHttpOrigin(requestUrl, target))
        return HttpRedirectStep::Follow;
    return carriesServiceHeaders ? HttpRedirectStep::Refuse : HttpRedirectStep::FollowWithoutOwnHeaders;
}

bool IsHeaderKeptElsewhere(const String& name)
{
    return name.EqualsNoCase(String("Content-Type")) || name.EqualsNoCase(String("Accept"));
}

int32_t PerformFollowingRedirects(void* handle, const String& url, int32_t method, const Map<String, String>& headers,
                                  const HttpRedirectRestart& restart, double& redirectSeconds)
{
    redirectSeconds = 0.0;
    const bool service = CarriesServiceHeaders(headers);
    std::unique_ptr<HttpHeaderList> keptHeaders; // once made, every later hop goes with it
    CURLcode code = Curl().easy_perform(handle);
    for (int32_t followed = 0; code == CURLE_OK; ++followed)
    {
        long status = 0;
        char* location = nullptr;
        Curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status / 100 != 3 || Curl().easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            location == nullptr)
            break;
        const String target(location);
        const HttpRedirectStep step = DecideHttpRedirect(url, target, service);
        if (step == HttpRedirectStep::Refuse)
        {
            EngineLog(LogLevel::Report, "Http",
                      "a redirect (%ld) of a request with web-service headers to another origin is not followed",
                      status);
            break;
        }
        if (followed == HttpCurl::kMaxRedirects)
        {
            code = CURLE_TOO_MANY_REDIRECTS;
            break;
        }
        if (step == HttpRedirectStep::FollowWithoutOwnHeaders && !keptHeaders)
        {
            Map<String, String> kept;
            for (const auto& [name, value] : headers)
                if (IsHeaderKeptElsewhere(name))
                    kept[name] = value;
            keptHeaders.reset(new (std::nothrow) HttpHeaderList(kept));
            if (!keptHeaders)
            {
                code = CURLE_OUT_OF_MEMORY;
                break;
            }
            Curl().easy_setopt(handle, CURLOPT_HTTPHEADER, keptHeaders->Get());
        }
        const bool becomesGet = BecomesGet(status, method);
        if (becomesGet)
        {
            method = eHttpMethod_Get;
            Curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
            Curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        }
        double hopSeconds = 0.0;
        if (Curl().easy_getinfo(handle, CURLINFO_TOTAL_TIME, &hopSeconds) == CURLE_OK)
            redirectSeconds += hopSeconds;
        if (restart.restart != nullptr)
            restart.restart(restart.transfer, becomesGet);
        Curl().easy_setopt(handle, CURLOPT_URL, target.c_str());
        code = Curl().easy_perform(handle);
    }
    // The list must not outlive its holder inside the handle.
    if (keptHeaders)
        Curl().easy_setopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    return code;
}
