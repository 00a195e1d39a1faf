// The application layer's preferences and command line run with every layer below started.
#include "save/SaveStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAppPrefsEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToSave>);

} // namespace
