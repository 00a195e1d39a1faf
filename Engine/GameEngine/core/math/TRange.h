#pragma once

// A closed range of values: min and max (a new range is [0, 0] for arithmetic types).
template <class T>
struct TRange
{
    T min{};
    T max{};
};
