// The dialog's side of its preload package: the package's name beside the dialog's.

#include "dlg/Dlg.h"

namespace
{
constexpr const char kDlgPreloadSuffix[] = ".preloadpackagertd";
} // namespace

String Dlg::GetPreloadDataName() const
{
    return mName + kDlgPreloadSuffix;
}

Symbol Dlg::GetPreloadSymbol(const Symbol& dialogName)
{
    Symbol name = dialogName;
    name.Concat(kDlgPreloadSuffix);
    return name;
}
