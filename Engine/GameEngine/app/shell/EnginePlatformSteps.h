#pragma once

// The platform's part of the engine's life: its rows of the step tables (the platform object made,
// the working folder mounted and the platform data loaded at start-up; the shutdown notice, its
// resources released and the object destroyed at shutdown; the system messages of each frame), the
// frame timer's suspension question, the engine restart the platform may request, and the folders
// the preferences ask of it. The engine main installs them once, before the first life.

// False when one of the rows was not left empty for the platform (the others are filled anyway).
bool InstallEnginePlatform();
