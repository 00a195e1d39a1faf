#pragma once

#include <string>

namespace os
{

// Creates the folder and every missing folder above it, readable by the user only. True when the
// folder exists afterwards.
bool CreateFolderPath(const std::string& path);

} // namespace os
