// A shadow layer's match against a group's casters and its filling from them.

#include "scene/light/ShadowLayer.h"

#include "scene/light/LightGroup.h"

bool ShadowLayer::MatchesGroup(const LightGroup& group) const
{
    size_t casters = 0;
    for (const Ptr<LightInstance>& light : group.mLights)
    {
        if (!light->IsShadowCaster())
            continue;
        if (mLights.find(light) == mLights.end())
            return false;
        ++casters;
    }
    return casters == mLights.size();
}

void ShadowLayer::AddGroupLights(const LightGroup& group)
{
    for (const Ptr<LightInstance>& light : group.mLights)
        if (light->IsShadowCaster())
            mLights.insert(light);
}

void ShadowLayer::RemoveLight(LightInstance* pLight)
{
    mLights.erase(Ptr<LightInstance>(pLight));
}
