// What the sound update asks a scene about its reverb and bus snapshots.

#include "scene/Scene.h"

Handle<SoundReverbDefinition> Scene::GetReverbDefinition() const
{
    return mhReverbDefinition;
}

Handle<SoundBusSnapshot::SnapshotSuite> Scene::GetSnapshotSuite() const
{
    return mhSnapshotSuite;
}

bool Scene::GetReverbEvent(Symbol& eventGuid, Symbol& eventDisplayName) const
{
    eventGuid = Symbol();
    eventDisplayName = Symbol();
    return false;
}
