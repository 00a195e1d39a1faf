// The description of an agent's quality settings: one flag-set member whose one named bit leaves the
// agent out of low-quality builds.

#include "scene/SceneAgentQualitySettings.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeAgentQualitySettings(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaEnumDescription sExcludeFromLowQuality;
    BeginDescription<SceneAgentQualitySettings>(d, "Scene::AgentQualitySettings");
    AddMemberRows(d, sMembers,
                  {
                      {"mFlags", offsetof(SceneAgentQualitySettings, mFlags), &GetMetaClassDescription<Flags>,
                       MetaMemberDescription::eFlag_FlagSet},
                  });
    sExcludeFromLowQuality.mpEnumName = "Exclude from Low Quality Builds";
    sExcludeFromLowQuality.mEnumIntValue = SceneAgentQualitySettings::eExcludeFromLowQualityBuilds;
    sMembers[0].AddEnumValue(&sExcludeFromLowQuality);
}
} // namespace

META_DESCRIPTION_GETTER(SceneAgentQualitySettings, &DescribeAgentQualitySettings)
