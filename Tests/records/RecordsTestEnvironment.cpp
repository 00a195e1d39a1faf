#include "movement/MovementStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMovement>);

} // namespace
