#include "render/OverlayRequestHooks.h"

OverlayRequestHooks& GetOverlayRequestHooks()
{
    static OverlayRequestHooks sHooks;
    return sHooks;
}
