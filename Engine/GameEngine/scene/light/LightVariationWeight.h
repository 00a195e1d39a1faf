#pragma once

// How much one light varies across one object: 1 for objects of radius above 3; otherwise it grows
// with the angle the object's bounding sphere subtends at the light and with the difference in
// the light's distance attenuation between the sphere's near and far sides. The lighting update of
// light group instances weighs an object's individually evaluated lights by it.

#include "core/math/Vector3.h"

class LightInstance;

// A weight from 0 to 1, in single precision; reads the light's world position and its minimum and
// maximum distances. No side effects beyond refreshing the light's cached transform.
float ComputeLightVariationWeight(const Vector3& centre, float radius, LightInstance& light);
