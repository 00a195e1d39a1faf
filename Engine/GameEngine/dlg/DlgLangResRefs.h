#pragma once

// What dialog data read through a LanguageResProxy: the localised line it names, looked up in every
// loaded language database, with its text, prefix (the speaker label), flags and alias. An id of 0,
// or one no loaded database holds, finds nothing: empty texts, the shared zero flags, null, false.
// With followAlias, a line that names an alias gives the aliased line instead.

#include <cstdint>

#include "core/object/Flags.h"
#include "core/text/String.h"
#include "script/lua/LanguageResProxy.h"

class LanguageDB;
class LanguageRes;
class LocalizeInfo;

// The line and the language selector of the database that holds it; null when nothing is found.
LanguageRes* ResolveLangResID(const LanguageResProxy& proxy, const LocalizeInfo** ppSelector, bool followAlias);
String GetDlgLangResText(const LanguageResProxy& proxy, bool followAlias);
String GetDlgLangResPrefix(const LanguageResProxy& proxy, bool followAlias);
// Both; false (outputs untouched) when nothing is found.
bool GetDlgLangResPrefixAndText(const LanguageResProxy& proxy, String& prefix, String& text, bool followAlias);
const Flags& GetDlgLangResFlags(const LanguageResProxy& proxy, bool followAlias);
const LanguageRes* GetDlgLangRes(const LanguageResProxy& proxy, bool followAlias);
bool HasDlgLangRes(const LanguageResProxy& proxy, bool followAlias);
// The alias id of the given line, or of the proxy's own line (aliases not followed) when none is
// given; 0 without a line. True when the alias is not 0.
bool GetDlgLangResIDAlias(const LanguageResProxy& proxy, uint32_t& alias, const LanguageRes* pLine);
// Walks the database's alias pairs (each line that names an alias, with that alias), in id order,
// without looking the aliases up: nothing is loaded or moved. The number of pairs; 0 without one.
int32_t WalkDlgLangDBAliasPairs(const LanguageDB* pDB);
