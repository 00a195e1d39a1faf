#include "resources/ScriptCollectorHook.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<ScriptGarbageCollectFn> gCollect;
} // namespace

void SetScriptGarbageCollectHook(ScriptGarbageCollectFn collect)
{
    gCollect.Set(collect);
}

void RunScriptGarbageCollect(int mode)
{
    if (const ScriptGarbageCollectFn collect = gCollect.Get())
        collect(mode);
}
