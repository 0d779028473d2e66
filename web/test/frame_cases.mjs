// The frames the page must render byte for byte as vorlane-render does: the module's golden-frame
// corpus written as flags (every case but the bottom-up buffer, which no flag describes; the
// composite cases over the page's sample image instead of the corpus's patterned input), then
// seeded random frames across every flag. Every case names its centre: the renderer's default
// centre is not the page's concern here.

// Colours whose channels all differ, so that a channel swap cannot pass.
const kInside = "#e67828";
const kOutside = "#1e46d2";
const kColours = [["inside", kInside], ["outside", kOutside]];

export const kCorpusCases = [
  ["defaults", [["size", "100x100"], ["center", "50,50"]]],
  ["defaults_composite", [["size", "100x100"], ["center", "50,50"], ["composite", ""]]],
  ["defaults_draft", [["size", "100x100"], ["center", "50,50"], ["quality", "0"]]],
  ["wide_ellipse_97x61", [["size", "97x61"], ["center", "48.5,30.25"], ["width", "80"], ["height", "44"],
    ["thickness", "5"], ["softness", "0.3"], ...kColours]],
  ["wide_ellipse_draft_composite", [["size", "97x61"], ["center", "48.5,30.25"], ["width", "80"],
    ["height", "44"], ["thickness", "5"], ["softness", "0.3"], ...kColours, ["composite", ""], ["quality", "0"]]],
  ["tall_ellipse_61x97", [["size", "61x97"], ["center", "30.6,47.3"], ["width", "38"], ["height", "86"],
    ["thickness", "3"], ["softness", "0.8"], ["inside", kOutside], ["outside", kInside]]],
  ["thin_one_pixel", [["size", "81x71"], ["center", "40.2,35.7"], ["width", "60"], ["height", "50"],
    ["thickness", "1"], ...kColours]],
  ["sub_pixel_half", [["size", "81x71"], ["center", "40.2,35.7"], ["width", "60"], ["height", "50"],
    ["thickness", "0.5"], ...kColours]],
  ["thick_full_softness", [["size", "91x83"], ["center", "45,41"], ["width", "56"], ["height", "48"],
    ["thickness", "24"], ["softness", "1"], ...kColours]],
  ["thick_no_softness", [["size", "91x83"], ["center", "45,41"], ["width", "56"], ["height", "48"],
    ["thickness", "24"], ["softness", "0"], ...kColours]],
  ["pixel_aspect_2", [["size", "99x67"], ["center", "49,33"], ["width", "60"], ["height", "40"],
    ["thickness", "6"], ...kColours, ["aspect", "2/1"]]],
  ["pixel_aspect_10_11", [["size", "99x67"], ["center", "49,33"], ["width", "60"], ["height", "40"],
    ["thickness", "6"], ...kColours, ["aspect", "10/11"]]],
  ["downsampled_half", [["size", "63x47"], ["center", "31,23"], ["width", "90"], ["height", "70"],
    ["thickness", "10"], ...kColours, ["scale-x", "1/2"], ["scale-y", "1/2"]]],
  ["downsampled_x_only", [["size", "63x47"], ["center", "31,23"], ["width", "90"], ["height", "70"],
    ["thickness", "10"], ...kColours, ["scale-x", "1/2"]]],
  ["narrow_extent", [["size", "100x100"], ["center", "50,50"], ...kColours, ["extent", "20,10,70,45"]]],
  ["partly_outside", [["size", "89x73"], ["center", "12,64"], ["width", "70"], ["height", "52"],
    ["thickness", "7"], ...kColours]],
  ["partly_outside_composite", [["size", "89x73"], ["center", "12,64"], ["width", "70"], ["height", "52"],
    ["thickness", "7"], ...kColours, ["composite", ""]]],
  ["larger_than_frame", [["size", "77x59"], ["center", "38,30"], ["width", "100"], ["height", "76"],
    ["thickness", "18"], ...kColours]],
  ["vertical_stroke", [["size", "41x121"], ["center", "20,60"], ["width", "0.005"], ["height", "100"],
    ["thickness", "8"], ...kColours]],
  ["centre_dot", [["size", "41x121"], ["center", "20,60"], ["width", "0"], ["height", "0"],
    ["thickness", "8"], ...kColours]],
];

// A small seeded generator (mulberry32), so every run draws the same frames.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function seededCase(seed) {
  const random = generator(seed);
  const whole = (low, high) => low + Math.floor(random() * (high - low + 1));
  const decimal = (low, high, places) => (low + random() * (high - low)).toFixed(places);
  const colour = () => "#" + [0, 1, 2].map(() => whole(0, 255).toString(16).padStart(2, "0")).join("");
  const width = whole(1, 140);
  const height = whole(1, 140);
  const flags = [
    ["size", `${width}x${height}`],
    ["center", `${decimal(-20, width + 20, 2)},${decimal(-20, height + 20, 2)}`],
    ["width", decimal(0, 2 * width, 3)],
    ["height", decimal(0, 2 * height, 3)],
    ["thickness", decimal(0, random() < 0.2 ? 60 : 14, 2)],
    ["softness", decimal(0, 1, 2)],
    ["inside", colour()],
    ["outside", colour()],
  ];
  if (random() < 0.35) flags.push(["composite", ""]);
  if (random() < 0.4) flags.push(["scale-x", `${whole(1, 4)}/${whole(1, 4)}`]);
  if (random() < 0.4) flags.push(["scale-y", `${whole(1, 4)}/${whole(1, 4)}`]);
  if (random() < 0.4) flags.push(["aspect", `${whole(1, 12)}/${whole(1, 12)}`]);
  if (random() < 0.3) flags.push(["quality", "0"]);
  if (random() < 0.3) {
    flags.push(["extent", [whole(-10, height), whole(-10, width), whole(0, height + 10), whole(0, width + 10)].join(",")]);
  }
  return [`seeded_${seed}`, flags];
}

export const kSeededCases = Array.from({ length: 16 }, (_, i) => seededCase(1201 + i));
