#pragma once

// The effect cache's tick around the serving of each scene-open request: while an open is served no
// program loses its device objects, and programs preloaded for it are kept until the next open.

bool InstallSceneEffectCacheTick();
void RemoveSceneEffectCacheTick();
