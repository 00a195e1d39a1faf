#include "scene/select/CursorPosition.h"

namespace
{
CursorPositionQuery gCursorPositionQuery = nullptr;
}

void SetCursorPositionQuery(CursorPositionQuery query)
{
    gCursorPositionQuery = query;
}

bool GetCursorPosition(int32_t& x, int32_t& y)
{
    return gCursorPositionQuery && gCursorPositionQuery(x, y);
}
