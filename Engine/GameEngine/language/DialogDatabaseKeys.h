#pragma once

// The names of the dialog tools' database settings ("tool_sql.prop"), which the dialog text helpers
// read and write (language/DialogTextHelpers.h); the other names the legacy dialogs share are in
// dialog/DialogKeys.h.

namespace DialogKeys
{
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
