#include "resources/bundle/BundlePlatformHooks.h"

#include <atomic>

namespace
{
BundlePlatformHooks gBundlePlatformHooks;
std::atomic<int32_t> gTransferFailed{0};
} // namespace

void SetBundlePlatformHooks(const BundlePlatformHooks& hooks)
{
    gBundlePlatformHooks = hooks;
}

void OnBundleTransferFailed()
{
    gTransferFailed.fetch_add(1);
    if (gBundlePlatformHooks.mpOnBundleTransferFailed != nullptr)
        gBundlePlatformHooks.mpOnBundleTransferFailed();
}

int32_t GetBundleTransferFailedCount()
{
    return gTransferFailed.load();
}

void ResetBundlePlatformCounts()
{
    gTransferFailed.store(0);
}
