#pragma once

// The names the legacy dialogs share: the runtime keys of an item's state, the default property
// sets of the element kinds, the annotation delimiters, and the keys of the dialog tools'
// preferences and database settings.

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

// The tools' dialog database settings ("tool_sql.prop"). The engine reads and writes only the
// local-database switch; the others are reserved names without defaults.
inline constexpr const char* kToolSqlProps = "tool_sql.prop";
inline constexpr const char* kSqlDatabaseName = "SQL Database Name";
inline constexpr const char* kSqlPassword = "SQL Password";
inline constexpr const char* kSqlUserName = "SQL User Name";
inline constexpr const char* kSqlPort = "SQL Port";
inline constexpr const char* kSqlServerName = "SQL Server Name";
inline constexpr const char* kSshTunnelHost = "SSH Tunnel Host";
inline constexpr const char* kSshTunnelPassword = "SSH Tunnel Password";
inline constexpr const char* kSshTunnelUsername = "SSH Tunnel Username";
inline constexpr const char* kSshTunneledServerName = "SSH Tunneled Server Name";
inline constexpr const char* kSshTunnelingEnabled = "SSH Tunneling Enabled";
inline constexpr const char* kSqlUseOnlyLocalDatabase = "SQL Use Only Local Database";
// The server a database setting means when it names none: this machine.
inline constexpr const char* kDefaultSqlServerName = "localhost";
} // namespace DialogKeys
