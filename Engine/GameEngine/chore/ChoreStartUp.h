#pragma once

// The acting rows of the start-up table, over the animation rows (one library): the descriptions of
// the agent map records and of the chore resource's records, the chores' player of sound event
// resources, the script host's way to empty the
// subtitle callback lists, the idle slot records with their script functions, the idle manager's
// containers, the palette class statuses, the style idle module with its script functions, the
// playback controller script functions, then the localised lines (which share the library).

#include "animation/AnimationStartUp.h"
#include "chore/ActingStartUp.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreRecordTypes.h"
#include "chore/ChoreScriptFunctions.h"
#include "chore/ChoreSharedStatics.h"
#include "chore/ChoreTypes.h"
#include "chore/IdleManager.h"
#include "chore/IdleSlotDefaults.h"
#include "chore/PaletteClassStatus.h"
#include "chore/SoundEventChorePlayer.h"
#include "chore/StyleStartUp.h"
#include "chore/functions/AudioScriptFunctions.h"
#include "chore/functions/ControllerScriptFunctions.h"
#include "chore/functions/IdleSlotDefaultsScriptFunctions.h"
#include "chore/functions/SoundBankScriptFunctions.h"
#include "chore/functions/SoundEventScriptFunctions.h"
#include "chore/functions/SoundPlayScriptFunctions.h"
#include "chore/functions/SoundPlaybackScriptFunctions.h"
#include "chore/functions/SoundSettingsScriptFunctions.h"
#include "chore/functions/StyleIdleScriptFunctions.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageDB.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageLookupMap.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"
#include "language/LanguageStartUp.h"
#include "language/LipSyncModule.h"
#include "language/Localization.h"
#include "language/Note.h"
#include "language/SubtitleStartUp.h"

inline constexpr EngineStartUpRank kChoreStartUpRank = 110;

inline constexpr std::array kChoreOwnStartUpRows{
    EngineStartUpRow{"agent map records", &RegisterChoreRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"acting data", &RegisterActingTypes, nullptr, &StopActing},
    EngineStartUpRow{"chore resources", &RegisterChoreTypes, &InstallSoundEventChorePlayer,
                     &RemoveSoundEventChorePlayer},
    EngineStartUpRow{"chore playing", &RegisterChorePlaying, &ContributeChoreScriptFunctions,
                     &RemoveChoreScriptFunctions},
    EngineStartUpRow{"subtitle callback lists", nullptr, &InstallSubtitleCallbackClearing,
                     &RemoveSubtitleCallbackClearing},
    EngineStartUpRow{"idle slot defaults", &RegisterIdleSlotDefaultsTypes, &ContributeIdleSlotDefaultsScriptFunctions,
                     &RemoveIdleSlotDefaultsScriptFunctions},
    EngineStartUpRow{"idles", &RegisterIdleTypes, nullptr, &StopIdles},
    EngineStartUpRow{"palette class statuses", nullptr, &InstallPaletteStatusHooks, &StopPaletteStatuses},
    EngineStartUpRow{"style idles", &RegisterStyleTypes, &StartStyleModule, &StopStyleModule},
    EngineStartUpRow{"style idle script functions", nullptr, &ContributeStyleIdleScriptFunctions,
                     &RemoveStyleIdleScriptFunctions},
    EngineStartUpRow{"controller script functions", nullptr, &ContributeControllerScriptFunctions,
                     &RemoveControllerScriptFunctions},
    EngineStartUpRow{"sound playback script functions", nullptr, &ContributeSoundPlaybackScriptFunctions,
                     &RemoveSoundPlaybackScriptFunctions},
    EngineStartUpRow{"audio script functions", nullptr, &ContributeAudioScriptFunctions, &RemoveAudioScriptFunctions},
    // Playing sounds and sound events from scripts, the sound settings and the event banks.
    EngineStartUpRow{"sound play script functions", nullptr, &ContributeSoundPlayScriptFunctions,
                     &RemoveSoundPlayScriptFunctions},
    EngineStartUpRow{"sound event script functions", nullptr, &ContributeSoundEventScriptFunctions,
                     &RemoveSoundEventScriptFunctions},
    EngineStartUpRow{"sound settings script functions", nullptr, &ContributeSoundSettingsScriptFunctions,
                     &RemoveSoundSettingsScriptFunctions},
    EngineStartUpRow{"sound bank script functions", nullptr, &ContributeSoundBankScriptFunctions,
                     &RemoveSoundBankScriptFunctions},
    EngineStartUpRow{"languages", &RegisterLocalizationTypes, &StartLocalization, &StopLocalization},
    EngineStartUpRow{"language lines", &RegisterLanguageResTypes, nullptr, nullptr},
    EngineStartUpRow{"older language lines", &RegisterLanguageResourceTypes, nullptr, nullptr},
    EngineStartUpRow{"subtitles", &RegisterSubtitleTypes, &InstallSubtitleHooks, &RemoveSubtitleHooks},
    EngineStartUpRow{"second-generation lip sync", &RegisterLipSync2Types, nullptr, nullptr},
    EngineStartUpRow{"language databases", &RegisterLanguageDBTypes, nullptr, nullptr},
    EngineStartUpRow{"older language databases", &RegisterLanguageDatabaseTypes, nullptr, &ClearLanguageDatabase},
    EngineStartUpRow{"actor mappers", &RegisterActorAgentMapperTypes, nullptr, nullptr},
    EngineStartUpRow{"language lookup maps", &RegisterLanguageLookupTypes, nullptr, nullptr},
    EngineStartUpRow{"notes", &RegisterNoteTypes, nullptr, &NoteCategories::Clear},
};
inline constexpr auto kChoreStartUpRows =
    JoinStartUpRows<kChoreStartUpRank, kChoreOwnStartUpRows, kAnimationStartUpRows>();

inline bool StartUpToChore()
{
    return StartEngineUpTo(kChoreStartUpRows);
}
