#pragma once

// The engine-shell calls that script functions make: quitting, restarting, the reset word and its
// user bits, the frame loop's post-update switch, the build-version list. The shell sits above the script layer, so it
// fills these slots when it starts and clears them when it stops; an empty slot does nothing and
// answers the empty result (reset word 0, user bit false). Main thread only.

#include <cstdint>

struct EngineControl
{
    // Asks the game window to post its quit message (nothing without a window).
    void (*postQuit)() = nullptr;
    // The reset word: bits 4 to 6 hold the reset kind, bits 8 to 15 the user bits 0 to 7. With
    // replace set the kind bits are replaced by those of flags and the other bits stay; otherwise
    // flags are OR-ed in.
    void (*setResetFlags)(uint32_t flags, bool replace) = nullptr;
    uint32_t (*getResetFlags)() = nullptr;
    // Sets the restart flag: the engine shuts down and initialises again when the run ends.
    void (*requestReset)() = nullptr;
    // The platform's hardware reset (on the PC: the restart flag).
    void (*resetSystemHardware)() = nullptr;
    // User bit n (0 to 7; callers check the range).
    void (*setResetUserBit)(int32_t bit, bool value) = nullptr;
    bool (*getResetUserBit)(int32_t bit) = nullptr;
    // While on, the frame calls the global script function "EnginePostUpdate" once per frame.
    void (*setDoPostUpdateScriptCall)(bool enable) = nullptr;
    // The build-version list: adds a text (the list refuses the empty text, duplicates and texts
    // past its limits) and answers its texts in the order added.
    void (*addBuildVersionInfo)(const char* text) = nullptr;
    const char* const* (*getBuildVersionInfo)(int32_t& count) = nullptr;
    // A script's os.exit: quits as postQuit does, and the run ends with code.
    void (*postExit)(int32_t code) = nullptr;
};

// The one set of slots.
EngineControl& GetEngineControl();

// Reset kinds of the reset word.
inline constexpr uint32_t kResetKindEngine = 0x20;
inline constexpr uint32_t kResetKindHardware = 0x40;
