#pragma once

// What the descriptions of both localised line types share: the named bits of their flags (the
// older LanguageResource names the first five, LanguageRes all six), their object functions and
// their operations that only answer success.

#include <cstddef>
#include <cstdint>

#include "language/LineFlags.h"
#include "meta/MetaClassDescription.h"

struct LineFlagName
{
    const char* mpName;
    uint32_t mBit;
};

// In declaration order.
inline constexpr LineFlagName kLineFlagNames[] = {
    {"Synthesized", LineFlags::eFlag_Synthesized},      {"Lipsync ignore text", LineFlags::eFlag_LipsyncIgnoreText},
    {"Hide Subtitles", LineFlags::eFlag_HideSubtitles}, {"Is Voiced", LineFlags::eFlag_IsVoiced},
    {"Is Silent", LineFlags::eFlag_IsSilent},           {"No Anim", LineFlags::eFlag_NoAnim},
};
inline constexpr size_t kLineFlagNameCount = sizeof(kLineFlagNames) / sizeof(kLineFlagNames[0]);

// Attaches the first `count` names to the flag member, filling records[0..count) (the caller's
// statics); each is pushed at the head of the member's list.
void AddLineFlagNames(MetaMemberDescription& member, MetaEnumDescription* records, size_t count);

// Lines live inside their language database: a line type's description makes and frees none on
// the heap (New answers null, Delete does nothing); the other object functions are T's own.
void* NewNoLine();
void DeleteNoLine(void*);
template <class T>
constexpr MetaObjectFunctions MakeLineObjectFunctions()
{
    MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<T>::kTable;
    functions.mpNew = &NewNoLine;
    functions.mpDelete = &DeleteNoLine;
    return functions;
}

// A line handle's resource-information request answered with the line found for its name (null:
// none, reported on the console under the type's name): in memory, already read.
struct ResourceInfoRequest;
int32_t AnswerLineResourceInfo(ResourceInfoRequest& request, void* pLine, const char* pTypeName);

// Script locks and unlocks and chore set-up need nothing of a line: they answer success.
int32_t LineAnswersSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*);
