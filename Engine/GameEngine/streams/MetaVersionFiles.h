#pragma once

// Where version files are looked for and saved. Until resource locations exist the lookup is a
// search of registered folders (first hit wins, exact name first, then case-insensitively); saving
// goes to the tool meta folder ("<Tool>/Meta/").

#include "core/object/Ptr.h"

class DataStream;
class String;

// Adds a folder to the search list (kept until ClearVersionFileFolders).
void AddVersionFileFolder(const String& folder);
void ClearVersionFileFolders();
// The folder Save writes into; empty: saving writes nothing.
void SetToolMetaFolder(const String& folder);

// True when a version file of that name can be found.
bool VersionFileExists(const String& name);
// A read stream over the found file, or null.
Ptr<DataStream> OpenVersionFile(const String& name);
// A new, empty file of that name in the tool meta folder for writing, or null; *pPath receives its
// path when given.
Ptr<DataStream> CreateVersionFile(const String& name, String* pPath);
// Makes a saved version file read-only.
void SetVersionFileReadOnly(const String& path);
