#include "save/SaveStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gSaveEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToSave>);
} // namespace
