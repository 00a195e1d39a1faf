#pragma once

// The core runtime's share of the engine-wide static objects: made by their own initialisers
// before the program's entry point and destroyed in reverse order at exit. Everything they touch
// (Symbol hashing, String and its heap, the pools, the general heap) makes itself on first use.
// Constants of other subsystems live with their subsystem.

#include "core/text/Symbol.h"

// Field names of telemetry events ("Assert", "Timestamp", "File", "Line").
namespace TelemetryFields
{
extern const Symbol Assert;
extern const Symbol Timestamp;
extern const Symbol File;
extern const Symbol Line;
} // namespace TelemetryFields

// Channel names of telemetry events.
namespace TelemetryChannels
{
extern const Symbol General;
extern const Symbol Chore;
extern const Symbol Lua;
extern const Symbol Graphics;
extern const Symbol Dialog;
extern const Symbol Audio;
extern const Symbol Qt;
extern const Symbol Export;
extern const Symbol Core;
} // namespace TelemetryChannels
