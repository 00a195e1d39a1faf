#!/usr/bin/env python3
"""Gives the programs of one effect type in a shader pack the pixel shader of another's.

    shader_pack_swap.py PACK TARGET_TYPE SOURCE_TYPE

PACK is a shader pack in a plain container ("NCVH", 64-bit payload length, payload), as the sample
game's is written. Every graphics program of effect type TARGET_TYPE draws from then on with the
pixel shader of the first program of SOURCE_TYPE (the pack's bytes are rewritten in place; each
shader keeps its own bytes and checksum). Exits with 1 naming the fault when the pack is not of that
form or lacks either type.
"""

import struct
import sys

HEADER = 20
SHADER_RECORD = 28
GRAPHICS_PASS = 36
COMPUTE_PASS = 16
# The effect types of the compute category (render/effects/EffectTypeRows.cpp), whose programs store
# their passes in the compute form: three group sizes and the compute shader.
COMPUTE_TYPES = set(range(108, 130)) | set(range(136, 140))


def programs(payload):
    """(effect type, offset of each pass's pixel shader index) for every graphics program; compute
    programs are stepped over (they have no pixel shader)."""
    _, _, program_count, shader_count, tables_end = struct.unpack_from("<5I", payload, 0)
    pos = HEADER + SHADER_RECORD * shader_count
    found = []
    for _ in range(program_count):
        effect_type = struct.unpack_from("<i", payload, pos)[0]
        pass_count, override_count = struct.unpack_from("<2I", payload, pos + 28)
        pos += 36 + 12 * override_count
        if effect_type in COMPUTE_TYPES:
            pos += COMPUTE_PASS * pass_count
            continue
        # A pass: three state values, three state masks, then the vertex, pixel and geometry shaders.
        found.append((effect_type, [pos + i * GRAPHICS_PASS + 28 for i in range(pass_count)]))
        pos += GRAPHICS_PASS * pass_count
    if pos != tables_end:
        raise ValueError(f"the program tables end at {pos}, the header says {tables_end}")
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    path, target, source = argv[1], int(argv[2]), int(argv[3])
    try:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        if data[:4] != b"NCVH":
            raise ValueError("not a plain container")
        payload = memoryview(data)[12:]
        table = programs(payload)
        sources = [pixels for kind, pixels in table if kind == source and pixels]
        targets = [pixels for kind, pixels in table if kind == target and pixels]
        if not sources or not targets:
            raise ValueError(f"no graphics program of type {source if not sources else target}")
        shader = struct.unpack_from("<i", payload, sources[0][0])[0]
        for pixels in targets:
            for offset in pixels:
                struct.pack_into("<i", payload, offset, shader)
        del payload
        with open(path, "wb") as f:
            f.write(data)
    except (OSError, ValueError, struct.error) as error:
        print(f"{path}: {error}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
