#include "dlg/DlgStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToDlg>);
} // namespace
