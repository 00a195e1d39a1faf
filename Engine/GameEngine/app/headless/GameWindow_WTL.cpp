#include "app/headless/GameWindow_WTL.h"

#include "app/shell/MessageLoop.h"
#include "core/math/Vector2.h"
#include "properties/PropertySet.h"

#include <cmath>
#include <new>

namespace
{

GameWindow_WTL* gpGameWindow = nullptr;
uintptr_t gNextHandle = 0x100;

bool IsUsableExtent(float extent)
{
    return std::isfinite(extent) && extent >= 1.0f && extent <= GameWindow_WTL::kMaxClientExtent;
}

} // namespace

GameWindow_WTL* GameWindow_WTL::Get()
{
    return gpGameWindow;
}

GameWindow_WTL* GameWindow_WTL::Create(PropertySet* pPrefs)
{
    Destroy();
    gpGameWindow = new (std::nothrow) GameWindow_WTL;
    if (gpGameWindow == nullptr)
        return nullptr;
    gpGameWindow->mHandle = gNextHandle++;
    ReadClientSize(pPrefs, gpGameWindow->mClientWidth, gpGameWindow->mClientHeight);
    return gpGameWindow;
}

void GameWindow_WTL::Destroy()
{
    delete gpGameWindow;
    gpGameWindow = nullptr;
}

void GameWindow_WTL::ReadClientSize(PropertySet* pPrefs, int32_t& width, int32_t& height)
{
    width = kDefaultClientWidth;
    height = kDefaultClientHeight;
    const Vector2* size = pPrefs != nullptr ? pPrefs->GetKeyValue<Vector2>(Symbol("Window Size")) : nullptr;
    if (size == nullptr || !IsUsableExtent(size->x) || !IsUsableExtent(size->y))
        return;
    width = static_cast<int32_t>(size->x);
    height = static_cast<int32_t>(size->y);
}

void GameWindow_WTL::PostQuit()
{
    PostMessageLoopQuit();
}
