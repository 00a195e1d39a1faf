#include "resources/ResourcesStartUp.h"
#include "support/EngineTestEnvironment.h"

// The script-function tests convert values through type descriptions, so the engine is started up
// to the resource layer below scripting (starting again is harmless when another environment of
// this program starts it too).
namespace {

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToResources>);

} // namespace
