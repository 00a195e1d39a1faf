#include "movement/MovementStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAppPlatformEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMovement>);

} // namespace
