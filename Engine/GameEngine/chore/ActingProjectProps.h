#pragma once

// The project's acting defaults file and the two look-at switches that follow the preferences
// ("Animated Lookats Active", "Display Debug Lookat Data"). The switches are plain flags read on the
// main thread by the look-at code; both are off until the preferences' callbacks first set them,
// and keep their last values after shutdown.

inline constexpr const char* kActingProjectPropsName = "project_auto_acting.prop";

bool AreAnimatedLookatsActive();
bool IsDebugLookatDataShown();
