#include "dlg/DlgSystem.h"

bool IsDlgSystemEnabled()
{
    return false;
}
