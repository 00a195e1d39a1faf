#include "dlg/DlgLangResRefs.h"

#include "language/LanguageDB.h"
#include "language/LanguageRes.h"

LanguageRes* ResolveLangResID(const LanguageResProxy& proxy, const LocalizeInfo** ppSelector, bool followAlias)
{
    if (proxy.mID == 0)
        return nullptr;
    LanguageDB* db = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(proxy.mID, &db, followAlias);
    if (line == nullptr || db == nullptr)
        return nullptr;
    if (ppSelector != nullptr)
        *ppSelector = &db->GetLanguageSelector();
    return line;
}

String GetDlgLangResText(const LanguageResProxy& proxy, bool followAlias)
{
    const LocalizeInfo* selector = nullptr;
    LanguageRes* line = ResolveLangResID(proxy, &selector, followAlias);
    return line != nullptr ? line->GetText(*selector) : String();
}

String GetDlgLangResPrefix(const LanguageResProxy& proxy, bool followAlias)
{
    const LocalizeInfo* selector = nullptr;
    LanguageRes* line = ResolveLangResID(proxy, &selector, followAlias);
    return line != nullptr ? line->GetPrefix(*selector) : String();
}

bool GetDlgLangResPrefixAndText(const LanguageResProxy& proxy, String& prefix, String& text, bool followAlias)
{
    const LocalizeInfo* selector = nullptr;
    LanguageRes* line = ResolveLangResID(proxy, &selector, followAlias);
    if (line == nullptr)
        return false;
    prefix = line->GetPrefix(*selector);
    text = line->GetText(*selector);
    return true;
}

const Flags& GetDlgLangResFlags(const LanguageResProxy& proxy, bool followAlias)
{
    static const Flags sNone;
    const LanguageRes* line = ResolveLangResID(proxy, nullptr, followAlias);
    return line != nullptr ? line->mFlags : sNone;
}

const LanguageRes* GetDlgLangRes(const LanguageResProxy& proxy, bool followAlias)
{
    return ResolveLangResID(proxy, nullptr, followAlias);
}

bool HasDlgLangRes(const LanguageResProxy& proxy, bool followAlias)
{
    return ResolveLangResID(proxy, nullptr, followAlias) != nullptr;
}

bool GetDlgLangResIDAlias(const LanguageResProxy& proxy, uint32_t& alias, const LanguageRes* pLine)
{
    if (pLine == nullptr)
        pLine = ResolveLangResID(proxy, nullptr, false);
    alias = pLine != nullptr ? pLine->mIDAlias : 0;
    return alias != 0;
}

int32_t WalkDlgLangDBAliasPairs(const LanguageDB* pDB)
{
    if (pDB == nullptr)
        return 0;
    int32_t pairs = 0;
    for (const auto& entry : pDB->mLanguageResources)
        pairs += entry.second.mIDAlias != 0 ? 1 : 0;
    return pairs;
}
