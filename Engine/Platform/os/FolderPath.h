#pragma once

#include <string>

namespace os
{

// Creates the folder and every missing folder above it, readable by the user only. True when the
// folder exists afterwards.
bool CreateFolderPath(const std::string& path);

// The folder that holds a path's last name ("." for a bare name, "/" for a name at the root), and
// that last name.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

} // namespace os
