#include "scene/light/ShadowMapSlots.h"

namespace
{
ShadowSlotSource* sSource = nullptr;
}

ShadowSlotSource* GetShadowSlotSource()
{
    return sSource;
}

ShadowSlotSource* SetShadowSlotSource(ShadowSlotSource* source)
{
    ShadowSlotSource* previous = sSource;
    sSource = source;
    return previous;
}
