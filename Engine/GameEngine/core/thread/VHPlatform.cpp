#include "core/thread/VHPlatform.h"

#include "core/thread/PlatformProcessorInfo.h"

#include <atomic>

namespace
{
std::atomic<VHPlatform*> gPlatform{nullptr};

const char* const kLanguageCodeNames[VHPlatform::kLanguageCount] = {
    "english",
    "french",
    "italian",
    "german",
    "spanish",
    "japanese",
    "dutch",
    "chinese",
    "korean",
    "portuguese",
    "russian",
    "polish",
    "traditional_chinese",
    "arabic",
};
} // namespace

const char* VHPlatform::GetLanguageCodeName(int32_t index)
{
    if (index < 0 || index >= kLanguageCount)
        return kLanguageCodeNames[0];
    return kLanguageCodeNames[index];
}

VHPlatform* VHPlatform::Get()
{
    return gPlatform.load(std::memory_order_acquire);
}

void VHPlatform::Set(VHPlatform* platform)
{
    gPlatform.store(platform, std::memory_order_release);
}

void VHPlatform::QueryDeviceInfo(PlatformProcessorInfo& info)
{
    if (VHPlatform* platform = Get())
        platform->GetDeviceInfo(info);
    else
        GetPCDeviceInfo(info);
}
