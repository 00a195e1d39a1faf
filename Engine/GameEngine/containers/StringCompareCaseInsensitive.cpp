#include "containers/StringCompareCaseInsensitive.h"

#include "core/String.h"

bool StringCompareCaseInsensitive::operator()(const String& a, const String& b) const
{
    String lowerA(a);
    String lowerB(b);
    lowerA.ToLower();
    lowerB.ToLower();
    return lowerA.Compare(lowerB) < 0;
}
