#pragma once

// Measuring nodes in the space of another node (the head of an agent in its root's space, say).

class Node;
struct BoundingBox;

// Extends the box to contain the node's world position taken into the reference node's local space.
// With the neighbours flag the node's next sibling and first child (one level, when they exist) are
// added as well. Both nodes' world transforms are brought up to date first.
void AddNodePositions(BoundingBox& box, Node* pReference, Node* pNode, bool bNeighbours);
