#include "streams/StreamsStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToStreams>);

} // namespace
