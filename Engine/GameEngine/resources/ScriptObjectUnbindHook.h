#pragma once

// Dropping a resource leaves no script proxy pointing at its record: the script layer, which sits
// above resources, fills this slot when it starts with a function that finds the record's script
// object and binds it to nothing. Unset, unbinding does nothing.

class HandleObjectInfo;

using ScriptObjectUnbindFn = void (*)(HandleObjectInfo* pRecord);

void SetScriptObjectUnbindHook(ScriptObjectUnbindFn unbind);
void RunScriptObjectUnbind(HandleObjectInfo* pRecord);
