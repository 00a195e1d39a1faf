#include "dialog/LegacyDialogInstanceID.h"

namespace
{
int32_t sLegacyDialogCurrentInstanceID = -1;
} // namespace

int32_t GetLegacyDialogCurrentInstanceID()
{
    return sLegacyDialogCurrentInstanceID;
}

void SetLegacyDialogCurrentInstanceID(int32_t id)
{
    sLegacyDialogCurrentInstanceID = id;
}
