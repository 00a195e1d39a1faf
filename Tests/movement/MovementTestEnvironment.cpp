#include "movement/MovementStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gMovementEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMovement>);
} // namespace
