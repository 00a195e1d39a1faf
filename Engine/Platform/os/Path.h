#pragma once

// Paths of game data made on Windows: any letter case, '\' as separator, long-path prefixes.

#include <string>

namespace os
{

// The native form of a Windows path: the "\\?\" prefix is dropped ("\\?\UNC\" becomes "//") and
// every '\' becomes '/'.
std::string NativePathFromWindows(const std::string& path);
// The path itself when it exists; otherwise each component that does not exist as written is
// looked up without regard to ASCII case in its folder. Components that match nothing are kept as
// written (so that a file can be created there).
std::string ResolvePathCaseInsensitive(const std::string& path);
// The user's temporary folder ($TMPDIR, else /tmp), without a trailing '/'.
std::string GetTempFolder();

} // namespace os
