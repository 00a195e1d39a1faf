#include "chore/ChoreStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gChoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToChore>);
} // namespace
