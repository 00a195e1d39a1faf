#pragma once

// DebugString: a described text value held in a plain standard-library byte string. Tools and
// debug members use it for text that is shown and compared but never stored: its serialiser
// moves an empty String through the stream (reading drops one stored String), so the text itself
// never reaches a file.

#include <cstdint>
#include <string>

#include "meta/MetaFwd.h"

class DebugString
{
public:
    DebugString() = default;
    explicit DebugString(std::string text) : mText(static_cast<std::string&&>(text)) {}

    // eMetaOpId_Serialize: the stream reads or writes one empty String; the text is never read,
    // written or changed.
    static MetaOperationFn MetaOperation_Serialize;
    // eMetaOpId_ConvertFrom: from a String (every byte of its text); any other source goes to the
    // conversion default.
    static MetaOperationFn MetaOperation_ConvertFrom;
    // eMetaOpId_StateCrc: continues the running CRC-32 over the bytes of the text (no terminator);
    // always 1.
    static MetaOperationFn MetaOperation_StateCrc;
    // eMetaOpId_ToString and eMetaOpId_FromString (attached by the intrinsic registrars): a copy of
    // the text, result 1.
    static MetaOperationFn MetaOperation_ToString;
    static MetaOperationFn MetaOperation_FromString;

    std::string mText;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DebugString>)
{
    return "DebugString";
}
// "DebugString", flags 0, the object functions of its string, operations eMetaOpId_Serialize,
// eMetaOpId_ConvertFrom and eMetaOpId_StateCrc.
template <>
MetaClassDescription* GetMetaClassDescription<DebugString>();
