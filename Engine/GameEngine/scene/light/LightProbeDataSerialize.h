#pragma once

// Operation 74 of LightProbeData: the described members, then the probe records as one raw block.
// Files of layout version 1 held the two counts as members of their own and the mesh block raw
// behind the probe block's place; files of version 0 held the cells, vertices, hull rays and probes
// as arrays. Both are converted on reading (the stream's converted flag is set, the result is 1).
// Counts from outside are multiplied in 64 bits and checked against the bytes left before anything
// is allocated; a mesh whose indices do not fit its counts, and legacy arrays with fewer vertices
// or hull rays than probes, are refused.

#include "meta/MetaFwd.h"

MetaOperationFn LightProbeDataSerialize;
