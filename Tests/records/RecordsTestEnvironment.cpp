#include "chore/ChoreStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace {

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToChore>);

} // namespace
