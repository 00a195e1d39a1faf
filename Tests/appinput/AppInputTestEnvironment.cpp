// Input, cursors and the window run with every layer below the application started.
#include "save/SaveStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAppInputEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToSave>);

} // namespace
