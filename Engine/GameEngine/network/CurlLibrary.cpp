#include "network/CurlLibrary.h"

#include "core/diag/Diagnostics.h"

#include <dlfcn.h>

namespace
{

// What each call answers while libcurl is not open.
CURLcode FailedGlobalInit(long)
{
    return CURLE_FAILED_INIT;
}
CURL* FailedEasyInit()
{
    return nullptr;
}
CURLcode FailedSetOption(CURL*, CURLoption, ...)
{
    return CURLE_FAILED_INIT;
}
CURLcode FailedGetInfo(CURL*, CURLINFO, ...)
{
    return CURLE_FAILED_INIT;
}
CURLcode FailedPerform(CURL*)
{
    return CURLE_FAILED_INIT;
}
void IgnoreHandle(CURL*) {}
curl_slist* FailedAppend(curl_slist*, const char*)
{
    return nullptr;
}
void IgnoreList(curl_slist*) {}
CURLU* FailedUrl()
{
    return nullptr;
}
CURLUcode FailedUrlSet(CURLU*, CURLUPart, const char*, unsigned int)
{
    return CURLUE_OUT_OF_MEMORY;
}
CURLUcode FailedUrlGet(CURLU*, CURLUPart, char**, unsigned int)
{
    return CURLUE_OUT_OF_MEMORY;
}
void IgnoreUrl(CURLU*) {}
void IgnoreText(void*) {}

CurlCalls FailedCalls()
{
    CurlCalls calls;
    calls.global_init = &FailedGlobalInit;
    calls.easy_init = &FailedEasyInit;
    calls.easy_setopt = &FailedSetOption;
    calls.easy_getinfo = &FailedGetInfo;
    calls.easy_perform = &FailedPerform;
    calls.easy_reset = &IgnoreHandle;
    calls.easy_cleanup = &IgnoreHandle;
    calls.slist_append = &FailedAppend;
    calls.slist_free_all = &IgnoreList;
    calls.url = &FailedUrl;
    calls.url_set = &FailedUrlSet;
    calls.url_get = &FailedUrlGet;
    calls.url_cleanup = &IgnoreUrl;
    calls.free = &IgnoreText;
    return calls;
}

struct CurlLoad
{
    CurlCalls calls;
    bool open = false;
};

const CurlLoad& CurlLoadOnce()
{
    static const CurlLoad sLoad = [] {
        CurlLoad load;
        std::string failure;
        if (!LoadCurlLibraryFrom(kCurlLibraryName, load.calls, failure))
        {
            EngineLog(LogLevel::Report, "Http", "%s; HTTP requests will fail", failure.c_str());
            load.calls = FailedCalls();
        }
        else if (load.calls.global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        {
            EngineLog(LogLevel::Report, "Http", "libcurl could not start; HTTP requests will fail");
            load.calls = FailedCalls();
        }
        else
        {
            load.open = true;
        }
        return load;
    }();
    return sLoad;
}

} // namespace

bool LoadCurlLibraryFrom(const char* soname, CurlCalls& out, std::string& failure)
{
    out = CurlCalls();
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        failure = std::string(soname) + " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    const char* missing = nullptr;
#define VH_CURL_RESOLVE(name)                                                      \
    out.name = reinterpret_cast<decltype(out.name)>(dlsym(handle, "curl_" #name)); \
    if (out.name == nullptr && missing == nullptr)                                 \
        missing = "curl_" #name;
    VH_CURL_FUNCTIONS(VH_CURL_RESOLVE)
#undef VH_CURL_RESOLVE
    if (missing != nullptr)
    {
        failure = std::string(soname) + " has no " + missing + " (libcurl 7.80 or newer is needed)";
        out = CurlCalls();
        dlclose(handle);
        return false;
    }
    return true;
}

const CurlCalls& Curl()
{
    return CurlLoadOnce().calls;
}

bool IsCurlOpen()
{
    return CurlLoadOnce().open;
}
