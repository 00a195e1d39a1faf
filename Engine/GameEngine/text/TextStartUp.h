#pragma once

// The text layer's rows of the start-up table, over the acting layer's: markup text, its styles,
// inline boxes and quad batches, the legacy text object's "Text" module, the markup text object's
// "Text2" module, the subtitles' display through either text object, the overlay and sprite-sheet
// types with the render thread's overlay pass and the overlay requests of the layers below pointed
// at the overlay manager, the overlay script functions, the rollover module and the text script
// functions. The style and colour tables build themselves on first use; the layer's rank keeps its
// place between the particles and movement.

#include "dialog/DialogStartUp.h"
#include "text/LegacyTextModule.h"
#include "text/OverlayPrefs.h"
#include "text/OverlayScriptFunctions.h"
#include "text/OverlayTypes.h"
#include "text/Rollover.h"
#include "text/SubtitleTextDisplay.h"
#include "text/Text2Module.h"
#include "text/TextScriptFunctions.h"

inline constexpr EngineStartUpRank kTextStartUpRank = 119;

inline constexpr std::array kTextOwnStartUpRows{
    EngineStartUpRow{"legacy text module", nullptr, &InstallLegacyTextModule, &RemoveLegacyTextModule},
    EngineStartUpRow{"text2 module", nullptr, &InstallText2Module, &RemoveText2Module},
    EngineStartUpRow{"subtitle text display", nullptr, &InstallSubtitleTextDisplay, &RemoveSubtitleTextDisplay},
    EngineStartUpRow{"overlay types", &RegisterOverlayTypes, nullptr, nullptr},
    EngineStartUpRow{"overlay hooks", nullptr, &StartOverlayHooks, &StopOverlayHooks},
    EngineStartUpRow{"overlay script functions", nullptr, &ContributeOverlayScriptFunctions,
                     &RemoveOverlayScriptFunctions},
    EngineStartUpRow{"rollover module", nullptr, &InstallRolloverModule, &RemoveRolloverModule},
    EngineStartUpRow{"text script functions", nullptr, &ContributeTextScriptFunctions, &RemoveTextScriptFunctions},
};
inline constexpr auto kTextStartUpRows = JoinStartUpRows<kTextStartUpRank, kTextOwnStartUpRows, kDialogStartUpRows>();

inline bool StartUpToText()
{
    return StartEngineUpTo(kTextStartUpRows);
}
