#pragma once

// The user's folders as the freedesktop conventions name them. Each returns a path without a
// trailing '/', or an empty text when the environment names none (no HOME, for example).

#include <string>

namespace os
{

// $XDG_CONFIG_HOME when absolute, else $HOME/.config.
std::string GetUserConfigFolder();
// The documents folder of user-dirs.dirs in the config folder (XDG_DOCUMENTS_DIR), else $HOME/Documents.
std::string GetUserDocumentsFolder();
// The value of one entry of a user-dirs.dirs text (NAME="$HOME/path" or NAME="/path"), with $HOME
// replaced by home; empty when the entry is missing, malformed or relative.
std::string FindUserDirsEntry(const std::string& text, const char* entryName, const std::string& home);
// The value of an environment variable, or empty.
std::string GetEnvironmentText(const char* name);

} // namespace os
