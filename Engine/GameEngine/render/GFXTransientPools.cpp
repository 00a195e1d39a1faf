#include "render/GFXTransientPools.h"

// No frame hands out transient resources yet, so there is nothing to pool.
void CreateGFXTransientPools() {}

void DestroyGFXTransientPools() {}
