#include "core/StaticConstants.h"

// Definition order is initialisation order: the field names first, then the channels.
namespace TelemetryFields
{
const Symbol Assert("Assert");
const Symbol Timestamp("Timestamp");
const Symbol File("File");
const Symbol Line("Line");
} // namespace TelemetryFields

namespace TelemetryChannels
{
const Symbol General("General");
const Symbol Chore("Chore");
const Symbol Lua("Lua");
const Symbol Graphics("Graphics");
const Symbol Dialog("Dialog");
const Symbol Audio("Audio");
const Symbol Qt("Qt");
const Symbol Export("Export");
const Symbol Core("Core");
} // namespace TelemetryChannels
