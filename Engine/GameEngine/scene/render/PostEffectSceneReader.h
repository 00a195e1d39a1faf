#pragma once

// Fills the post-effect builders' reader slot: what a view's scene and its active camera ask of the
// post effects (render/frame/PostEffectSceneSettings.h).

class Scene;
struct PostEffectSceneSettings;

void ReadScenePostEffectSettings(Scene& scene, PostEffectSceneSettings& out);

bool InstallPostEffectSceneReader();
void RemovePostEffectSceneReader();
