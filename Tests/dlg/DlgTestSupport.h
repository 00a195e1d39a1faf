#pragma once

// What the dialog tests share: writing and reading dialogs through complete meta streams (the
// dialogs themselves: support/E2EDialog.h, support/DlgAllKinds.h).

#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgNodeChoices.h"
#include "support/DlgAllKinds.h"
#include "support/E2EDialog.h"
#include "support/MetaStreamTestSupport.h"

namespace DlgTest
{
inline Bytes Write(Dlg& dialog, int32_t* pResult = nullptr)
{
    return WriteObject(dialog, pResult);
}

inline int32_t Read(const Bytes& bytes, Dlg& dialog)
{
    return ReadObject(bytes, dialog);
}

} // namespace DlgTest
