#include "dlg/DlgStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gDlgEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToDlg>);
} // namespace
