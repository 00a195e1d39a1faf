#pragma once

// Real roots of a·x² + b·x + c. True when two distinct real roots were written (a double root,
// no real root or a = 0 give false and write nothing). The roots come in no particular order.
bool SolveQuadratic(float a, float b, float c, float& r1, float& r2);

// Real roots of a3·x³ + a2·x² + a1·x + a0: returns how many were written (1 to 3; three real
// roots come largest first), the other outputs being 0. a3 = 0 is not a cubic: 0 roots.
int SolveCubic(float a0, float a1, float a2, float a3, float& r0, float& r1, float& r2);
