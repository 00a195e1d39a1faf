#pragma once

#include <cstdint>

// How many concrete locations have been listed so far (any thread). Names never change, so a name
// that ResourceLocationFind missed stays missing while this count stays the same: read the count
// before the find, and look again only once it has moved. Defined with the location lists
// (address/ResourceConcreteLocation.cpp).
uint64_t GetConcreteLocationsListed();
