#include "resources/ResourcesStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToResources>);

} // namespace
