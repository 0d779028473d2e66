// The page's render worker: it holds the preview program (the module's core, its entry point and
// the stand-in host, compiled to WebAssembly) and renders one frame per request, off the page's
// thread. A newer request stops the render in progress through the host's CheckAbort: the page
// raises a generation counter that it shares with this worker before it posts the request.
"use strict";

importScripts("vorlane_preview.js", "sample_image.js");

let program = null;
let latest = null; // Int32Array over the page's SharedArrayBuffer, or null without one
let rendering = 0; // generation of the frame being rendered
let userImage = null; // {name, width, height, rgba}
let sampleName = "";

const ready = createVorlanePreview({
  // Asked by CheckAbort during a render: has a newer change arrived?
  newerChangeWaiting: () => latest !== null && Atomics.load(latest, 0) !== rendering,
}).then((instance) => {
  program = instance;
  const code = program._PreviewStart();
  if (code !== 0) throw new Error(`global or parameter set-up failed with module error ${code}`);
  return JSON.parse(program.UTF8ToString(program._PreviewParameters()));
});

function withText(text, use) {
  const size = program.lengthBytesUTF8(text) + 1;
  const pointer = program._malloc(size);
  program.stringToUTF8(text, pointer, size);
  try {
    return use(pointer);
  } finally {
    program._free(pointer);
  }
}

function reserveImage(name, width, height, rgba) {
  const pointer = withText(name, (p) => program._PreviewReserveImage(p, width, height));
  if (pointer !== 0) program.HEAPU8.set(rgba, pointer);
}

// Lays out the frame that the flags describe: {flags, values} or {refused}.
function layOut(flags) {
  const text = flags.map(([key, value]) => (value === "" ? `--${key}` : `--${key}=${value}`)).join("\n");
  const status = withText(text, (p) => program._PreviewSetFlags(p));
  if (status !== 0) return { refused: program.UTF8ToString(program._PreviewMessage()) };
  return { flags, values: JSON.parse(program.UTF8ToString(program._PreviewFrameValues())) };
}

// The page's flags completed as the page draws them: the centre at the frame's centre when the
// page gives none, and in composite mode the input image, the user's or the sample at the
// frame's size.
function resolve(given) {
  const first = layOut(given.filter(([key]) => key !== "input"));
  if (first.refused !== undefined) return first;
  const [width, height] =
    first.values.composite && userImage ? [userImage.width, userImage.height] : first.values.size;
  const flags = given.slice();
  if (!flags.some(([key]) => key === "center")) flags.push(["center", `${width / 2},${height / 2}`]);
  if (first.values.composite) {
    let name = userImage ? userImage.name : VorlaneSample.fileName(width, height);
    if (!userImage && name !== sampleName) {
      reserveImage(name, width, height, VorlaneSample.pixels(width, height));
      sampleName = name;
    }
    flags.push(["input", name]);
  }
  return layOut(flags);
}

function frameBytes() {
  const pointer = program._PreviewFrameRgba();
  const width = program._PreviewFrameWidth();
  const height = program._PreviewFrameHeight();
  return { width, height, rgba: program.HEAPU8.slice(pointer, pointer + width * height * 4) };
}

function render(request) {
  if (request.image !== undefined) {
    userImage = request.image;
    if (userImage) reserveImage(userImage.name, userImage.width, userImage.height, userImage.rgba);
  }
  const generation = request.generation;
  if (latest !== null && Atomics.load(latest, 0) !== generation) {
    postMessage({ type: "skipped", generation });
    return;
  }
  const laidOut = resolve(request.flags);
  if (laidOut.refused !== undefined) {
    postMessage({ type: "refused", generation, message: laidOut.refused });
    return;
  }
  postMessage({ type: "started", generation });
  rendering = generation;
  const start = performance.now();
  const code = program._PreviewRender();
  const ms = performance.now() - start;
  rendering = 0;
  const reply = { generation, flags: laidOut.flags, values: laidOut.values, ms, code };
  if (code !== 0) {
    postMessage({ type: code === program._PreviewNewerChangeCode() ? "aborted" : "failed", ...reply });
    return;
  }
  const frame = frameBytes();
  postMessage({ type: "frame", ...reply, ...frame }, [frame.rgba.buffer]);
}

// Renders the frame laid out last `runs` times after one warm-up, as vorlane-render --time does,
// and answers with the median and minimum milliseconds.
function time(request) {
  rendering = latest !== null ? Atomics.load(latest, 0) : 0;
  program._PreviewRender();
  const times = [];
  for (let run = 0; run < request.runs; run++) {
    const start = performance.now();
    program._PreviewRender();
    times.push(performance.now() - start);
  }
  rendering = 0;
  times.sort((a, b) => a - b);
  const middle = times.length >> 1;
  const median = times.length % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  postMessage({ type: "timed", generation: request.generation, median, min: times[0], runs: request.runs });
}

onmessage = async (event) => {
  const request = event.data;
  try {
    if (request.type === "start") {
      latest = request.shared ? new Int32Array(request.shared) : null;
      const parameters = await ready;
      postMessage({ type: "ready", parameters });
      return;
    }
    await ready;
    if (request.type === "render") render(request);
    else if (request.type === "time") time(request);
  } catch (error) {
    postMessage({ type: "failed", generation: request.generation, message: String(error) });
  }
};
