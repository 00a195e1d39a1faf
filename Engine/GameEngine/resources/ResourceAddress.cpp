#include "resources/ResourceAddress.h"

#include "core/String.h"

ResourceAddress::ResourceAddress(const String& text, int32_t defaultScheme) : mScheme(defaultScheme)
{
    const size_t bang = text.rfind('!');
    mName = bang == String::npos ? Symbol(text) : Symbol(text.c_str() + bang + 1);
}
