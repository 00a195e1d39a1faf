#include "core/CoreStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

// The containers' tests run on the core alone: they check what a container does before (and
// without) the reflection layer's registrations, such as key types that have no text form.
::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToCore>);

} // namespace
