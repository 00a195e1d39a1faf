#pragma once

// The fade-in a chore gets when it asks for one (Chore::eFlag_BackgroundFade) and its player does
// not say otherwise: dialog chore nodes and locomotion start such chores over this many seconds.

inline float GetDefaultChoreFadeTime()
{
    return 0.25f;
}
