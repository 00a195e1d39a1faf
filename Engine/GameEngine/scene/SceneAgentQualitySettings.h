#pragma once

// Which builds an agent is left out of: kept in its scene properties as "Scene: Quality Settings".

#include "core/object/Flags.h"
#include "meta/MetaFwd.h"

struct SceneAgentQualitySettings
{
    enum : uint32_t
    {
        eExcludeFromLowQualityBuilds = 0x1,
    };

    Flags mFlags;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SceneAgentQualitySettings>)
{
    return "Scene::AgentQualitySettings";
}
template <>
MetaClassDescription* GetMetaClassDescription<SceneAgentQualitySettings>();
