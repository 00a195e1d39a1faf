#include "language/LanguageStartUp.h"

#include "language/Localization.h"

bool StartLocalization()
{
    InstallLanguageIndices();
    return true;
}

void StopLocalization()
{
    RemoveLanguageIndices();
}
