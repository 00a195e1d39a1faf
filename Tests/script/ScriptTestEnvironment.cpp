#include "script/ScriptStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToScript>);

} // namespace
