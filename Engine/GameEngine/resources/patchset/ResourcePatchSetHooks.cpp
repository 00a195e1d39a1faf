#include "resources/patchset/ResourcePatchSetHooks.h"

ResourcePatchSetHooks& GetResourcePatchSetHooks()
{
    static ResourcePatchSetHooks sHooks;
    return sHooks;
}
