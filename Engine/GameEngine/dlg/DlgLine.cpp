#include "dlg/DlgLine.h"

DlgLine* DlgLineCollection::FindLine(int32_t id)
{
    auto found = mLines.find(id);
    return found != mLines.end() ? &found->second : nullptr;
}

void DlgLineCollection::Clear()
{
    mLines.clear();
    ResetNextUniqueID();
}
