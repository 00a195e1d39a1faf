#pragma once

// Holds a context that nothing counts yet (a node instance inside its Init, before its creator
// takes it): the counted pointers the context hands to its children and conditions meanwhile would
// otherwise delete it when they let go. The count goes back without deleting.

#include "dlg/DlgContext.h"

class DlgContextHold
{
public:
    explicit DlgContextHold(DlgContext& context) : mContext(context) { mContext.mRefCount.fetch_add(1); }
    ~DlgContextHold() { mContext.mRefCount.fetch_sub(1); }
    DlgContextHold(const DlgContextHold&) = delete;
    DlgContextHold& operator=(const DlgContextHold&) = delete;

private:
    DlgContext& mContext;
};
