// The description of a subtitle (three described members: the controller and the two line handles;
// a copy is a new subtitle with its own id) and the subtitle's slots in the scene and the script host.

#include <cstddef>

#include "language/Subtitle.h"
#include "language/SubtitleStartUp.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleLockDescriber.h"
#include "scene/SceneOpenHooks.h"
#include "script/ScriptHostHooks.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeSubtitle(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<Subtitle>(d, "Subtitle");
    AddMemberRows(
        d, sMembers,
        {
            {"mpController", offsetof(Subtitle, mpController), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mhLanguageResource", offsetof(Subtitle, mhLanguageResource),
             &GetMetaClassDescription<HandleLock<LanguageResource>>},
            {"mhLanguageRes", offsetof(Subtitle, mhLanguageRes), &GetMetaClassDescription<HandleLock<LanguageRes>>},
        });
}

// The line handles' lock forms come with the subtitle that holds them.
void DescribeSubtitleHandleTypes()
{
    static MetaOperationDescription sLineLockSerialize;
    static MetaOperationDescription sResourceLockSerialize;
    GetMetaClassDescription<Handle<LanguageRes>>();
    HandleLockDescription::AddStoredSerializer(GetMetaClassDescription<HandleLock<LanguageRes>>(), sLineLockSerialize);
    HandleLockDescription::AddStoredSerializer(GetMetaClassDescription<HandleLock<LanguageResource>>(),
                                               sResourceLockSerialize);
    GetMetaClassDescription<Subtitle>();
}

constexpr int32_t kSubtitleHandleTypesPosition = 1;
const MetaRegistrationRow kSubtitleTypeGroups[] = {
    {kSubtitleHandleTypesPosition, &DescribeSubtitleHandleTypes},
};
} // namespace

#pragma GCC diagnostic pop

META_DESCRIPTION_GETTER(Subtitle, &DescribeSubtitle)

void RegisterSubtitleTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kSubtitleTypeGroups);
    RegisterMetaTypes();
}

bool InstallSubtitleHooks()
{
    GetSceneOpenHooks().subtitles.clearPendingSubtitles = &Subtitle::ClearPendingList;
    GetScriptHostHooks().subtitles.refreshSubtitles = &Subtitle::RefreshAll;
    return true;
}

void RemoveSubtitleHooks()
{
    GetSceneOpenHooks().subtitles.clearPendingSubtitles = nullptr;
    GetScriptHostHooks().subtitles.refreshSubtitles = nullptr;
}
