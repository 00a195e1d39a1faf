#include "chore/ChoreSharedStatics.h"

#include "core/object/Callbacks.h"
#include "script/ScriptHostHooks.h"
#include "skeleton/AnimationConstraintsModule.h"

namespace
{
// Constant-initialised in this order (create, destroy, begin-sequence, end-sequence), so they exist
// before any other static object could reach them; destroyed at exit in the reverse order, each
// deleting the delegates it still holds.
constinit Callbacks sSubtitleCreateCallbacks;
constinit Callbacks sSubtitleDestroyCallbacks;
constinit Callbacks sSubtitleBeginSequenceCallbacks;
constinit Callbacks sSubtitleEndSequenceCallbacks;
} // namespace

const Symbol kAnimationConstraintsKey(" Use Animation Constraints ");
const String kLipSyncStyleGuidePrefix("Style Guide");

Callbacks& GetSubtitleCreateCallbacks()
{
    return sSubtitleCreateCallbacks;
}

Callbacks& GetSubtitleDestroyCallbacks()
{
    return sSubtitleDestroyCallbacks;
}

Callbacks& GetSubtitleBeginSequenceCallbacks()
{
    return sSubtitleBeginSequenceCallbacks;
}

Callbacks& GetSubtitleEndSequenceCallbacks()
{
    return sSubtitleEndSequenceCallbacks;
}

void ClearSubtitleCallbacks()
{
    sSubtitleBeginSequenceCallbacks.Clear();
    sSubtitleEndSequenceCallbacks.Clear();
    sSubtitleCreateCallbacks.Clear();
    sSubtitleDestroyCallbacks.Clear();
}

bool InstallSubtitleCallbackClearing()
{
    GetScriptHostHooks().subtitles.clearSubtitleCallbacks = &ClearSubtitleCallbacks;
    return true;
}

void RemoveSubtitleCallbackClearing()
{
    GetScriptHostHooks().subtitles.clearSubtitleCallbacks = nullptr;
}
