#include "resources/ScriptObjectUnbindHook.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<ScriptObjectUnbindFn> gUnbind;
} // namespace

void SetScriptObjectUnbindHook(ScriptObjectUnbindFn unbind)
{
    gUnbind.Set(unbind);
}

void RunScriptObjectUnbind(HandleObjectInfo* pRecord)
{
    if (const ScriptObjectUnbindFn unbind = gUnbind.Get(); unbind && pRecord)
        unbind(pRecord);
}
