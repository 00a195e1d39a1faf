#pragma once

// libcurl opened at run time, on the first transfer or URL parse, rather than linked: it brings some
// thirty libraries (TLS, Kerberos, LDAP, IDN...) whose mapping, relocation and constructors cost a
// process about 14 ms at start, though most runs never speak HTTP. The library is Debian's libcurl4
// (its soname below); once opened it stays, initialised, for the life of the process. Its types and
// constants come from its header; its functions only through this table.

#include <curl/curl.h>

#include <string>

#define VH_CURL_FUNCTIONS(X) \
    X(global_init)           \
    X(easy_init)             \
    X(easy_setopt)           \
    X(easy_getinfo)          \
    X(easy_perform)          \
    X(easy_reset)            \
    X(easy_cleanup)          \
    X(slist_append)          \
    X(slist_free_all)        \
    X(url)                   \
    X(url_set)               \
    X(url_get)               \
    X(url_cleanup)           \
    X(free)

// The libcurl functions the engine calls, each named without its curl_ prefix.
struct CurlCalls
{
#define VH_CURL_FUNCTION_POINTER(name) decltype(&::curl_##name) name = nullptr;
    VH_CURL_FUNCTIONS(VH_CURL_FUNCTION_POINTER)
#undef VH_CURL_FUNCTION_POINTER
};

// The soname of Debian's libcurl runtime.
inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// The calls, libcurl opened and initialised on the first ask from any thread. When it cannot be
// opened or started (one log line says why), every call answers as a failure: no handle, no list,
// an error code; transfers then fail as they do without a network.
const CurlCalls& Curl();
// True once libcurl has been opened and initialised.
bool IsCurlOpen();
// Opens the named library into `out`; false with the reason in `failure` when it cannot be opened
// or lacks one of the functions (the library is then not kept).
bool LoadCurlLibraryFrom(const char* soname, CurlCalls& out, std::string& failure);
