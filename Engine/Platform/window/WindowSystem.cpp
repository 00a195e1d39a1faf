#include "window/WindowSystem.h"

#include "window/HeadlessWindowSystem.h"

namespace
{

WindowSystem* gpInstalledWindowSystem = nullptr;

} // namespace

WindowSystem& GetWindowSystem()
{
    return gpInstalledWindowSystem != nullptr ? *gpInstalledWindowSystem : GetHeadlessWindowSystem();
}

void SetWindowSystem(WindowSystem* pSystem)
{
    gpInstalledWindowSystem = pSystem;
}
