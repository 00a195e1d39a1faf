#pragma once
// The platform call a bundle transfer makes (the platform object sits above the resource layer):
// the notification that a bundle could not be written. The platform fills the hook when it starts;
// unset, each call is only counted, which is all this platform's notification does.
#include <cstdint>

struct BundlePlatformHooks
{
    void (*mpOnBundleTransferFailed)() = nullptr;
};

void SetBundlePlatformHooks(const BundlePlatformHooks& hooks);

void OnBundleTransferFailed();

// How often it was called since the last reset.
int32_t GetBundleTransferFailedCount();
void ResetBundlePlatformCounts();
