#include "resources/bundle/BundlePlatformHooks.h"

#include <atomic>

namespace
{
BundlePlatformHooks gHooks;
std::atomic<int32_t> gTransferFailed{0};
} // namespace

void SetBundlePlatformHooks(const BundlePlatformHooks& hooks)
{
    gHooks = hooks;
}

void OnBundleTransferFailed()
{
    gTransferFailed.fetch_add(1);
    if (gHooks.mpOnBundleTransferFailed != nullptr)
        gHooks.mpOnBundleTransferFailed();
}

int32_t GetBundleTransferFailedCount()
{
    return gTransferFailed.load();
}

void ResetBundlePlatformCounts()
{
    gTransferFailed.store(0);
}
