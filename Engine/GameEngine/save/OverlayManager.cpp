#include "save/OverlayManager.h"

namespace
{
std::vector<int32_t>& RecordedOverlayRequests()
{
    static std::vector<int32_t> sRequests;
    return sRequests;
}
} // namespace

void OverlayManager::Show(const HandleBase&, int32_t mode)
{
    RecordedOverlayRequests().push_back(mode);
}

void OverlayManager::MarkLoadingScreen(const HandleBase&)
{
    RecordedOverlayRequests().push_back(eMarkLoadingScreen);
}

const std::vector<int32_t>& OverlayManager::GetRecordedRequests()
{
    return RecordedOverlayRequests();
}

void OverlayManager::ClearRecordedRequests()
{
    RecordedOverlayRequests().clear();
}
