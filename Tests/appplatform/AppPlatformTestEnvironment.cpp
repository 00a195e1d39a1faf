#include "save/SaveStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAppPlatformEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToSave>);

} // namespace
