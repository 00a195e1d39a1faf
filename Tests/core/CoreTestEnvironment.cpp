#include "core/CoreStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToCore>);

} // namespace
