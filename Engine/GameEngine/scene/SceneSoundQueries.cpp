// What the sound update asks a scene about its reverb and bus snapshots.

#include "scene/Scene.h"

HandleBase Scene::GetReverbDefinition() const
{
    return HandleBase();
}

HandleBase Scene::GetSnapshotSuite() const
{
    return HandleBase();
}

bool Scene::GetReverbEvent(Symbol& eventGuid, Symbol& eventDisplayName) const
{
    eventGuid = Symbol();
    eventDisplayName = Symbol();
    return false;
}
