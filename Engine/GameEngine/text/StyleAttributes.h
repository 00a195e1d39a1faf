#pragma once

// The style attributes that markup style tags name ("font", "kerning", "color", ...), the table that
// finds them by name (case-sensitive), and the markup colour syntax: a name of the named-colour
// table or "#" with up to six hexadecimal digits; anything else is opaque white.

#include "containers/Map.h"
#include "core/text/String.h"
#include "text/TextStyle.h"

// One attribute of a style: it returns its field to the base value or parses a value into it. The
// attribute objects are stateless, one of each per process.
class IStyleAttribute
{
public:
    virtual void ResetFromBase(const TextStyle& base, TextStyle& current) const = 0;
    virtual void Apply(const String& value, TextStyle& current) const = 0;

protected:
    ~IStyleAttribute() = default;
};

// The nine attributes by name, built on first use and kept for the process.
const Map<String, const IStyleAttribute*>& GetStyleAttributeTable();
// The attribute of the name, or null (names are case-sensitive).
const IStyleAttribute* FindStyleAttribute(const String& name);

// Always writes a colour: empty is opaque white; "#RRGGBB" (at most six digits read, three numbers
// needed) the colour with alpha 1; else the named colour; an unknown name opaque white.
void ParseMarkupColor(const String& value, Color& out);
