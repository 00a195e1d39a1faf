#pragma once

// Where a world point lies in a node's frame: rotate(conjugate(global rotation), point - global
// position). Look-at and eyes measure a joint this way with the joint's own rotation taken out: the
// local rotation is replaced while measuring (its global transforms invalidated and listeners told)
// and put back afterwards, unless the node is locked against transform changes.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

class Node;

Vector3 DirectionInNodeFrame(Node& node, const Vector3& point);
Vector3 DirectionInNodeFrameWithRotation(Node& node, const Vector3& point, const Quaternion& measuringRotation);
