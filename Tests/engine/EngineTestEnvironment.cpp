// The whole engine's checks run with every layer started, so that what any layer describes or
// registers is there to be found.
#include "support/EngineTestEnvironment.h"
#include "movement/MovementStartUp.h"

namespace
{

::testing::Environment* const gWholeEngineEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMovement>);

} // namespace
