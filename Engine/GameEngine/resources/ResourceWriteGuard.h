#pragma once

// Which concrete locations scripts may write through (delete, save, create, copy). Only folders
// that lie under a registered writable root qualify: the user and temporary roots, registered at
// start-up. Game data, archives and bundles are never written by scripts.

class ResourceConcreteLocation;
class String;

// True when the location is a folder whose path lies under a registered writable root (the root
// itself included). Paths holding a ".." component never qualify.
bool ResourceLocationIsWritableByScripts(const ResourceConcreteLocation& location);
// The same test on a folder path.
bool ResourceFolderIsWritableByScripts(const String& folder);

// Adds a writable root (a folder path; ignored when empty or when it holds a ".." component).
void AddScriptWritableRoot(const String& path);
void ClearScriptWritableRoots();
