#include "chore/ChoreStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gLanguageEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToChore>);
} // namespace
