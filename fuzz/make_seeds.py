#!/usr/bin/env python3
"""Writes the seed corpus of the render fuzz target: legal lives of the effect, one file each, in
the input layout of frame_input.h. Run from anywhere; rewrites fuzz/corpus/ but for the inputs
of past findings (finding_*), which stay as they were found."""
import os
import struct

F = 65536  # Fixed16 one
INPUT_BYTES = 133

# FaultService numbers, as frame_input.h lists them.
FAULTS = {name: i for i, name in enumerate([
    "none", "abort", "acquire", "release", "copy", "fill", "new_buffer", "composite",
    "dispose_buffer", "register_strings", "new_handle", "add_param", "dispose_strings",
    "dispose_handle"])}
# Step numbers of the script.
STEPS = {"nothing": 0, "render": 1, "about": 2, "params": 3, "other": 4}


def frame(center=(50, 50), width=50, height=50, thickness=8, softness=0.5,
          inside=0xB9FABEFF, outside=0x961919FF, composite=0,
          scale_x=(1, 1), scale_y=(1, 1), aspect=(1, 1), quality=1,
          extent=(0, 0, 0, 0), output=(100, 100), input_size=(100, 100),
          rows=((False, 0), (False, 0), (False, 0)), whole_extent=True, keep_dear=False,
          table_handed_out=False, set_stored=False, no_set_up=False,
          script=(), other_command=0, faults=()):
    options = ((1 if whole_extent else 0) | (2 if keep_dear else 0) |
               (4 if table_handed_out else 0) | (8 if set_stored else 0) |
               (16 if no_set_up else 0))
    steps = [STEPS[s] for s in script] + [0] * (3 - len(script))
    faults = [(FAULTS[s], n, c) for s, n, c in faults] + [(0, 0, 0)] * (4 - len(faults))
    data = struct.pack(
        "<6i2Ii" "iIiIiI" "i" "4h" "4i",
        int(center[0] * F), int(center[1] * F), int(width * F), int(height * F),
        int(thickness * F), int(softness * F), inside, outside, composite,
        *scale_x, *scale_y, *aspect, quality, *extent, *output, *input_size)
    for bottom_up, padding in rows:
        data += struct.pack("<BH", 1 if bottom_up else 0, padding)
    data += struct.pack("<B3Bi", options, *steps, other_command)
    for service, nth, code in faults:
        data += struct.pack("<BHi", service, nth, code)
    assert len(data) == INPUT_BYTES, len(data)
    return data


ALL_UP_PADDED = ((True, 8), (True, 8), (True, 8))

SEEDS = {
    "default": frame(),
    "composite": frame(composite=1),
    "composite_sizes_differ": frame(composite=0x100 | 1, output=(97, 61), input_size=(61, 97)),
    "bottom_up_padded": frame(rows=ALL_UP_PADDED, center=(40, 30), width=70, height=41),
    "half_resolution": frame(scale_x=(1, 2), scale_y=(1, 2), thickness=12),
    "aspect_wide": frame(aspect=(2, 1), width=120, height=40),
    "aspect_narrow": frame(aspect=(1, 4), width=30, height=90, thickness=3),
    "draft": frame(quality=0, thickness=5, softness=0.3),
    "thin_large": frame(width=2000, height=1800, thickness=1, output=(255, 200)),
    "thick": frame(width=80, height=60, thickness=60, softness=1),
    "sub_pixel": frame(thickness=0.5, width=20, height=7),
    "dot": frame(width=0, height=0, thickness=9),
    "extent_hint": frame(whole_extent=False, extent=(-5, -3, 700, 900), output=(64, 48)),
    "extent_inside": frame(whole_extent=False, extent=(10, 20, 40, 60)),
    "off_centre": frame(center=(-20, 130), width=150, height=150, thickness=10),
    "abort_third_step": frame(composite=1, faults=[("abort", 3, 7)]),
    "table_refused": frame(faults=[("acquire", 5, 4)]),
    "new_buffer_refused": frame(composite=1, faults=[("new_buffer", 1, 4)]),
    # What the widened input adds.
    "odd_padding": frame(composite=1, rows=((False, 3), (True, 1), (True, 7)), output=(37, 29),
                         input_size=(33, 31), center=(18, 14), width=30, height=20),
    "large_padding": frame(rows=((True, 40000), (False, 5), (False, 0)), output=(23, 17),
                           center=(11, 8), width=16, height=12),
    "wide_past_16_bits": frame(output=(40000, 3), input_size=(70000, 1), composite=1,
                               center=(32000, 1), width=60, height=6, thickness=2),
    "wrapped_extent": frame(output=(33000, 2), whole_extent=False, extent=(0, 32700, 2, -32536),
                            center=(32760, 1), width=80, height=4, thickness=2),
    "zero_sized_layers": frame(composite=1, output=(0, 40), input_size=(25, 0)),
    "negative_width_output": frame(output=(-1, 30), input_size=(-7, -7), composite=0),
    "negative_sizes_composite": frame(output=(20, 20), input_size=(-3, 9), composite=1,
                                      center=(10, 10), width=10, height=10),
    "release_refused": frame(faults=[("release", 7, 31)]),
    "dispose_buffer_refused": frame(composite=1, faults=[("dispose_buffer", 1, 9)]),
    "fill_refused": frame(faults=[("fill", 1, -3)]),
    "table_handed_out_refused": frame(table_handed_out=True,
                                      faults=[("acquire", 2, 6), ("acquire", 9, 8)]),
    "two_faults": frame(composite=1, faults=[("abort", 40, 5), ("dispose_buffer", 1, 6)]),
    "four_faults": frame(composite=1, faults=[("release", 3, 11), ("acquire", 8, 12),
                                              ("composite", 1, 13), ("dispose_buffer", 1, 14)]),
    "set_up_refused": frame(faults=[("register_strings", 1, 21)], script=("about", "render")),
    "set_stored_refused": frame(set_stored=True, faults=[("register_strings", 1, 22)]),
    "handle_refused": frame(faults=[("new_handle", 1, 1)], script=("params",)),
    "param_refused": frame(faults=[("add_param", 4, 23)], script=("about",)),
    "tear_down_refused": frame(faults=[("dispose_strings", 1, 24), ("dispose_handle", 1, 25)]),
    "commands": frame(script=("about", "params", "other"), other_command=-1),
    "other_commands": frame(script=("other", "render", "other"), other_command=12),
    "no_set_up": frame(no_set_up=True, script=("render",)),
    "dear_thickness_kept": frame(keep_dear=True, thickness=300, width=200, height=150,
                                 output=(64, 48), center=(30, 20), softness=1),
}


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(corpus, exist_ok=True)
    for name in os.listdir(corpus):
        if not name.startswith("finding_"):
            os.remove(os.path.join(corpus, name))
    for name, data in SEEDS.items():
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
