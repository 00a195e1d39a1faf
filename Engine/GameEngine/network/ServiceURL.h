#pragma once

// Where the maker's web services are reached: the base address (the "Varnholt API URL"
// preference, else the built-in address), a per-service API version (the "Varnholt Resource API
// Version" preference, else 1) and the name of the calling client kind. Reads the preferences
// only; any thread.

#include "core/text/String.h"

#include <cstdint>

enum ServiceClientKind : int32_t
{
    eServiceClientKind_Auth = 0,
    eServiceClientKind_BulkResource = 1,
    eServiceClientKind_Tool = 2,
    eServiceClientKind_CloudSync = 3,
    eServiceClientKind_SyncFs = 4,
};

// The address used when the preferences name none.
inline constexpr const char* kDefaultServiceBaseAddress = "https://services.varnholt-games.com";

// "auth", "bulkresource", "tool", "cloudsync", "synchfs"; "unknown" for any other kind.
String GetServiceClientKindName(int32_t kind);
// The base address: the "Varnholt API URL" preference when it is a String, else the built-in one.
String GetServiceBaseAddress();
// base + "/" + version + "/" + kind name + "/"; callers append the path of their service.
void BuildServiceURL(int32_t kind, String& url);

// Whether the URL is at the base address's origin: the same scheme and host (without regard to
// case) and the same port (the scheme's default when none is written). False for any text that
// is not an http or https URL. Web-service headers go to that origin alone.
bool IsServiceOrigin(const String& url);
