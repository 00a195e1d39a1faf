#include "support/EngineTestEnvironment.h"
#include "text/TextStartUp.h"

namespace
{
::testing::Environment* const gTextEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToText>);
} // namespace
