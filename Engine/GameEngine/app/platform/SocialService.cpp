#include "app/platform/SocialService.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace
{

std::unique_ptr<VHFacebook> sSocialService;

} // namespace

void VHFacebook::SetAppId(const String& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    mAppId = end == start || errno == ERANGE ? 0 : static_cast<int64_t>(value);
}

void CreateSocialService()
{
    if (sSocialService == nullptr)
        sSocialService = std::make_unique<VHFacebook_Browser>();
}

void DestroySocialService()
{
    sSocialService.reset();
}

VHFacebook* GetSocialService()
{
    return sSocialService.get();
}
