#pragma once

// The script host's garbage collector, which sits above the resource layer: the memory reclaim
// runs it (mode 1) before it unloads resources. The script layer fills the slot when it starts;
// unset, collecting does nothing.

using ScriptGarbageCollectFn = void (*)(int mode);

void SetScriptGarbageCollectHook(ScriptGarbageCollectFn collect);
void RunScriptGarbageCollect(int mode);
