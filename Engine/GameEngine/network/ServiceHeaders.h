#pragma once

// The identifying headers of every request to the maker's web services ("X-VHG-..."), kept in one
// process-wide cache under one lock: the game, platform, application version and request time are
// computed on the first build and kept until the engine shuts down (ClearServiceHeaderCache); the
// access token and customer cohort come and go with the credentials; the machine and user
// identifiers join while no token is cached. Any thread.

#include "containers/Map.h"
#include "core/text/String.h"

#include <cstdint>

// The prefix every web-service header name starts with (compared without regard to case).
inline constexpr const char* kServiceHeaderPrefix = "X-VHG-";
bool IsServiceHeaderName(const String& name);

// Fills the cache as needed and adds every cached header the map does not hold yet (the caller's
// own values win).
void BuildServiceHeaders(Map<String, String>& headers);
// A non-empty text replaces or creates the cached header; an empty one removes it.
void SetServiceToken(const String& token);
void AddCustomerCohortHeader(const String& cohort);
bool HasServiceToken();
void ClearServiceHeaderCache();

// The "X-VHG-itemKey" response header (name in any case); empty when absent.
String GetItemKeyHeader(const Map<String, String>& headers);
String GetApplicationVersion();

// The calendar clock that stamps "X-VHG-requestTime" (seconds since 1970); null restores the
// engine's. Tests set it.
using ServiceRequestClock = int64_t (*)();
void SetServiceRequestClock(ServiceRequestClock clock);
