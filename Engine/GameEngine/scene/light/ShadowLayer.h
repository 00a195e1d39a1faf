#pragma once

// One of the scene's shadow layers: a set of shadow-casting lights that the light groups with
// exactly those casters share (Scene::UpdateShadowLayers gives each group its layer).

#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "scene/light/LightInstance.h"

class LightGroup;

struct ShadowLayer
{
    // Whether the group's shadow casters are exactly the layer's lights (a caster listed twice in
    // the group counts twice).
    bool MatchesGroup(const LightGroup& group) const;
    // Every shadow caster of the group joins the set.
    void AddGroupLights(const LightGroup& group);
    // The light leaves the set when it is there.
    void RemoveLight(LightInstance* pLight);

    Set<Ptr<LightInstance>> mLights;
};
