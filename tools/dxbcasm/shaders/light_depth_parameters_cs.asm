// The sample game's depth parameters from the view's measured depth range (t0, six floats): one
// thread writes into u0 the slice mapping of the range's far end (its second float F:
// sLightGridZScale = 16 / (log2(F) - log2(5)) and sLightGridZBias = that x (log2(F) - log2(5)), the
// rule the CPU follows for the view's light range), then the range's first four floats as they are.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_resource_structured t0, 4
dcl_uav_structured u0, 4
dcl_temps 2
dcl_thread_group 1, 1, 1
ld_structured r0.x, l(1), l(0), t0.xxxx
log r0.x, r0.x
add r0.x, r0.x, l(-2.321928)
div r1.x, l(16.0), r0.x
mul r1.y, r1.x, r0.x
store_structured u0.x, l(0), l(0), r1.x
store_structured u0.x, l(1), l(0), r1.y
ld_structured r0.x, l(0), l(0), t0.xxxx
store_structured u0.x, l(2), l(0), r0.x
ld_structured r0.x, l(1), l(0), t0.xxxx
store_structured u0.x, l(3), l(0), r0.x
ld_structured r0.x, l(2), l(0), t0.xxxx
store_structured u0.x, l(4), l(0), r0.x
ld_structured r0.x, l(3), l(0), t0.xxxx
store_structured u0.x, l(5), l(0), r0.x
ret
