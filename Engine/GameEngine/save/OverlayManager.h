#pragma once

// STAND-IN for the text layer's overlay manager until overlays land: the save/load manager shows
// and hides its indicator and the loading screen through it. Requests are recorded (tests read
// them) and otherwise change nothing.

#include "resources/HandleBase.h"

#include <cstdint>
#include <vector>

class OverlayManager
{
public:
    enum ShowMode : int32_t
    {
        eShow_LoadingScreen = 0,
        eShow_Overlay = 1,
        eShow_Hide = 2,
        // Recorded for MarkLoadingScreen.
        eMarkLoadingScreen = 3,
    };

    static void Show(const HandleBase& overlay, int32_t mode);
    static void MarkLoadingScreen(const HandleBase& overlay);

    static const std::vector<int32_t>& GetRecordedRequests();
    static void ClearRecordedRequests();
};
