# A pixel program that passes the container, checksum, stage and signature checks but evaluates an
# attribute from an immediate (where the translator reads an input register, and once stopped the
# process with an assertion) takes the place of the sample pack's final resolve program, whose text
# it mirrors word for word in length. On the Vulkan device the shader is refused with its reason
# (E_INVALIDARG) and the process lives on; the recording device, which translates nothing, runs the
# same pack clean.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
assembler=$(dirname "$engine")/dxbcasm
[ -x "$assembler" ] || fail "no assembler beside the engine ($assembler)"
header='ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_output o0.xyzw'
printf '%s\nsample o0.xyzw, v1.xyxx, t0.xyzw, s0\nret\n' "$header" >"$work/resolve.asm"
printf '%s\neval_centroid o0.xyzw, l(1.0, 0.0, 0.0, 1.0)\nret\nret\n' "$header" >"$work/hostile.asm"
"$assembler" "$work/resolve.asm" "$work/resolve.dxbc" || fail "the resolve program does not assemble"
"$assembler" "$work/hostile.asm" "$work/hostile.dxbc" || fail "the hostile program does not assemble"
python3 - "$game/e2e.qxfxpack" "$work/resolve.dxbc" "$work/hostile.dxbc" <<'PY' || fail "the resolve program could not be replaced"
import sys
pack_path, resolve_path, hostile_path = sys.argv[1:]
pack = open(pack_path, 'rb').read()
resolve = open(resolve_path, 'rb').read()
hostile = open(hostile_path, 'rb').read()
if len(resolve) != len(hostile) or pack.count(resolve) != 1:
    sys.exit(f"sizes {len(resolve)} and {len(hostile)}, {pack.count(resolve)} copies in the pack")
open(pack_path, 'wb').write(pack.replace(resolve, hostile))
PY
add_road_frame_boot
# Both devices run the pack to the frame limit: on the Vulkan device the refused program is missing
# from the frames, which go on.
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 20 --device recording 2>"$work/stderr-recording"
rc=$?
[ $rc -eq 2 ] || fail "a frame limit ends with 2 on the recording device, got $rc: $(tail -20 "$work/stderr-recording")"
! grep -q 'shader refused' "$work/stderr-recording" || fail "the recording device refused a program: $(cat "$work/stderr-recording")"
"$engine" "${unattended[@]}" --watchdog 5 --fixed-step 0.0333333 --frame-limit 20 --device vulkan \
  2>"$work/stderr-vulkan"
rc=$?
[ $rc -eq 2 ] || fail "a frame limit ends with 2 on the Vulkan device, got $rc: $(tail -20 "$work/stderr-vulkan")"
grep -q '^vulkan shader: pixel shader refused: an attribute evaluated from no input register' "$work/stderr-vulkan" ||
  fail "the Vulkan device gave no reason for the refused program: $(tail -20 "$work/stderr-vulkan")"
grep -q 'The device refused a stage 1 shader (0x80070057)' "$work/stderr-vulkan" ||
  fail "the render device did not hear E_INVALIDARG: $(tail -20 "$work/stderr-vulkan")"
