#pragma once

// The save layer's overlay requests recorded instead of reaching overlays: the mode of each (3 for
// a loading screen's delayed hide) and the preference key that names its overlay.

#include <cstdint>
#include <vector>

#include "render/OverlayRequestHooks.h"

inline constexpr int32_t kRecordedShowWithFade = 0;
inline constexpr int32_t kRecordedShowWithoutFade = 1;
inline constexpr int32_t kRecordedHide = 2;
inline constexpr int32_t kRecordedMark = 3;

inline std::vector<int32_t>& RecordedOverlayRequests()
{
    static std::vector<int32_t> sRequests;
    return sRequests;
}

inline std::vector<Symbol>& RecordedOverlayKeys()
{
    static std::vector<Symbol> sKeys;
    return sKeys;
}

// Installs the recorder in the request slots and forgets what it recorded.
inline void ClearRecordedOverlayRequests()
{
    OverlayRequestHooks& hooks = GetOverlayRequestHooks();
    hooks.show = [](Symbol key, int32_t mode) {
        RecordedOverlayRequests().push_back(mode);
        RecordedOverlayKeys().push_back(key);
    };
    hooks.markLoadingScreen = [](Symbol key) {
        RecordedOverlayRequests().push_back(kRecordedMark);
        RecordedOverlayKeys().push_back(key);
    };
    RecordedOverlayRequests().clear();
    RecordedOverlayKeys().clear();
}
