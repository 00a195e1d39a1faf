#pragma once

// The input settings that any layer may change and the game pad reads at every poll: whether the
// pad sends stick and trigger events (switched off, its left stick drives the first cursor instead)
// and the pixel bounds of that stick-driven cursor. Script functions of layers below the input set
// them (the console services); the pad puts them back when it shuts down. Also the developer key
// chord, read from the window system's key state. Main thread only.

struct CursorLimits
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 1280.0f;
    float maxY = 960.0f;
};

void SetCursorLimits(float minX, float minY, float maxX, float maxY);
CursorLimits GetCursorLimits();
void SetJoystickEnabled(bool enabled);
bool IsJoystickEnabled();
// Both settings back to their start values.
void ResetInputSettings();

// Whether Shift, Ctrl and D are all held down now.
bool IsDeveloperKeyChordDown();
