#include "animation/ControllerContribution.h"

#include <atomic>

namespace
{
std::atomic<ControllerContributionHook> sControllerContributionHook{nullptr};
} // namespace

void SetControllerContributionHook(ControllerContributionHook hook)
{
    sControllerContributionHook.store(hook);
}

float GetControllerContribution(PlaybackController* pController, float fallback)
{
    const ControllerContributionHook hook = sControllerContributionHook.load();
    return pController != nullptr && hook != nullptr ? hook(*pController) : fallback;
}
