// The whole engine's checks run with every layer started (and the application's contributions), so
// that what any layer describes or registers is there to be found.
#include "support/EngineTestEnvironment.h"
#include "app/AppStartUp.h"

namespace
{

::testing::Environment* const gWholeEngineEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToApp>);

} // namespace
