#pragma once

// The JSON objects the engine reads from the maker's services and from its own cloud manifests:
// the token and service documents of a credential upload, the answers of the cloud-sync service
// and the manifests kept in the user folder. The text comes from outside, so it is read without
// recursion and its nesting is bounded: a hostile answer or a damaged file is refused instead of
// exhausting the stack. Every such text of the engine goes through here.

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>

// Deeper than any document the services send (the cloud manifests nest three levels).
inline constexpr int32_t kMaxServiceJsonDepth = 64;

enum class ServiceJsonRead : int32_t
{
    Object,   // the document holds the text's object
    NoObject, // no JSON text, or JSON whose root is no object
    TooDeep,  // refused unread: nests deeper than kMaxServiceJsonDepth (a line says so)
};

// Fills the document with the text's JSON object. The callers tell a text that is no object in
// their own words; only the depth refusal logs here. Unless the result is Object the document is
// left as it was.
ServiceJsonRead ParseServiceJsonObject(rapidjson::Document& document, const char* text, size_t length);
