#include "dialog/DialogStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToDialog>);
} // namespace
