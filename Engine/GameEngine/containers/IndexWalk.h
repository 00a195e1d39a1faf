#pragma once

// Index walk of the node-based containers (Map, Set, List): generic callers address elements by
// position, so position i is reached by i steps from the first element. A walk that meets the
// end stops there; an index of 0 or below takes no step.

#include <cstdint>

template <class Iterator>
Iterator WalkToIndex(Iterator first, Iterator last, int32_t index)
{
    for (int32_t step = 0; step < index && first != last; ++step)
        ++first;
    return first;
}
