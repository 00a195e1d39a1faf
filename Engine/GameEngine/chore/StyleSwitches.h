#pragma once

// The style idle module's process-wide switches (main thread only, no lock):
// - which system plays style idles (the style idle manager, or the older palette class statuses),
//   copied from "Use New Style Idles" at engine start;
// - manual control: while on, the module never writes an agent's "Style Idles On";
// - per slot (1 to 5), whether the slot is persistent (its key callbacks stay hooked).

#include <cstdint>

class PropertySet;
class Symbol;

inline constexpr int32_t kStyleIdleSlots = 5;
// The slots' idle and guide keys, slot 1 first, each slot's idle key before its guide key.
inline constexpr int32_t kStyleSlotKeyCount = 2 * kStyleIdleSlots;
extern const Symbol* const kStyleSlotKeys[kStyleSlotKeyCount];

// Copies "Use New Style Idles" of the global preferences when they load and hold it as a bool;
// leaves the switch as it is otherwise.
void ReadUseNewStyleIdles();
bool UseNewStyleIdles();
// Tests and tools choose the system directly.
void SetUseNewStyleIdles(bool on);

bool IsStyleManualControl();
// Switching manual control on also makes every slot persistent; switching it off leaves them.
void SetStyleManualControl(bool on);
// A negative index sets all five slots; 0 to 4 the slot index + 1; 5 and above nothing.
void SetStyleIdleSlotEnabled(bool on, int32_t slotIndex);
// Slot 1 to 5; false outside.
bool IsStyleSlotPersistent(int32_t slot);

// Unless manual control is on: "Style Idles On" of the set (made when missing) takes the value.
void SetStyleIdlesOnKey(PropertySet* pProps, bool on);
