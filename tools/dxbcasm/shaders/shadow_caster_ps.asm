// A shadow caster's pixels: nothing but their depth, which the shadow pass's depth target keeps.
ps_5_0
.input  SV_Position0 v0.xyzw
ret
