#pragma once

// The names the legacy dialogs share: the runtime keys of an item's state, the default property
// sets of the element kinds, the annotation delimiters, and the keys of the dialog tools'
// preferences. The tools' database settings are named with the dialog text helpers that read them
// (language/DialogDatabaseKeys.h).

namespace DialogKeys
{
// Runtime keys of an item's state; an item's played marks are "sp_" + the exchange index.
inline constexpr const char* kVisible = "dlg visible";
inline constexpr const char* kCurrentExchangeIndex = "dlg current exchange index";
inline constexpr const char* kVisited = "dlg visited";
inline constexpr const char* kUsedExchangeIDs = "dlg used exchange IDs";
inline constexpr const char* kPlayedMarkPrefix = "sp_";

// Default property sets of the element kinds.
inline constexpr const char* kDefaultDialogProps = "Default_Dialog_Dialog.prop";
inline constexpr const char* kDefaultBranchProps = "Default_Dialog_Branch.prop";
inline constexpr const char* kDefaultExchangeProps = "Default_Dialog_Exchange.prop";
inline constexpr const char* kDefaultItemProps = "Default_Dialog_Item.prop";
inline constexpr const char* kDefaultLineProps = "Default_Dialog_Line.prop";

// Remarks for the actors and acting commands.
inline constexpr const char* kRemarkOpen = "[";
inline constexpr const char* kRemarkClose = "]";
inline constexpr const char* kActingOpen = "{";
inline constexpr const char* kActingClose = "}";

// Preferences of the dialog tools ("tool_dialog.prop").
inline constexpr const char* kToolDialogProps = "tool_dialog.prop";
inline constexpr const char* kBranchBackgroundChorePersists = "Default Branch Background Chore Persist Across Jumps";
inline constexpr const char* kCutPasteWarning = "Cut/Paste Between Editors Warning On";
inline constexpr const char* kDefaultItemPlaybackMode = "Default Item Playback Mode";
inline constexpr const char* kPostfixSoloItems = "Dialog - Postfix Solo Items";
inline constexpr const char* kPostfixTextItems = "Dialog - Postfix Text Items";
inline constexpr const char* kSuppressPostLocalizationWarning = "Suppress post-localization edit warning";
} // namespace DialogKeys
