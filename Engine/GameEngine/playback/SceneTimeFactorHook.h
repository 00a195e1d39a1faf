#pragma once

// How fast a scene's clock runs, as the controllers of the scene scale their time by it: the scene's
// time scale while it is active, else 0. The scene layer, which sits above playback, fills this slot
// when it starts and empties it when it stops. Unset, every scene runs at 1.

class Scene;

using SceneTimeFactorFn = float (*)(const Scene* scene);

void SetSceneTimeFactorHook(SceneTimeFactorFn factor);
float RunSceneTimeFactor(const Scene* scene);
