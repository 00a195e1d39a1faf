// Input, cursors and the window run with every layer below the application started.
#include "movement/MovementStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAppInputEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMovement>);

} // namespace
