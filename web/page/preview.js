// The preview page: the frame's flags as the controls and the query string set them, one render
// request per change to the worker, the frame drawn over a checkerboard, and the equivalent
// vorlane-render command.
//
// After each render the page sets window.vorlaneFrame = {width, height, rgba}: the straight RGBA
// bytes of the module's output buffer, rows from the top, as vorlane-render writes them to its
// PNG (never read back from the canvas, which premultiplies). window.vorlaneStatus tells what
// the last reply was: {state: "drawn" | "refused" | "aborted" | "failed", generation, ...}.
//
// A value of the query string that the renderer refuses is left out: the page draws with the
// others, marks that control and says why (vorlaneStatus.dropped). A refused edit draws nothing,
// and the command box then says so instead of showing a command for a frame not on screen.
"use strict";

(function () {
  // vorlane-render's long flags that change the frame, in the order the command lists them.
  const kFlags = ["size", "center", "width", "height", "thickness", "softness", "inside", "outside",
    "composite", "scale-x", "scale-y", "aspect", "quality", "extent"];
  // The largest frame vorlane-render lays out, for the user's own image.
  const kMaxSide = 32767;
  const kMaxPixels = 1 << 24;

  const canvas = document.getElementById("frame");
  const statusLine = document.getElementById("status");
  const refusal = document.getElementById("refusal");
  const commandText = document.getElementById("command");

  const given = new Map(); // flag -> text, only the flags the page sets
  let show = {}; // flag -> display function, for the values the page did not set
  let generation = 0; // of the newest request
  let aborted = 0;
  let userImage = null; // {name, width, height, rgba} of the user's own PNG
  let imageChanged = false;
  let lastValues = null; // the frame values of the last accepted request
  let pageRefusal = null; // a file that the page itself cannot take
  const fromQuery = new Set(); // flags the query string set that no control has changed since
  let dropped = []; // {flag, message}: query values left out of the frame, and why

  // With a shared counter the worker sees a newer change while it renders and stops through
  // CheckAbort. Without one (a server that does not isolate the page) requests wait their turn.
  const shared = self.crossOriginIsolated ? new SharedArrayBuffer(4) : null;
  const latest = shared ? new Int32Array(shared) : null;
  let busy = false;
  let waiting = false;

  const worker = new Worker("render_worker.js");

  window.vorlaneStatus = { state: "loading", generation: 0, aborted: 0 };

  function setStatus(fields) {
    window.vorlaneStatus = { ...window.vorlaneStatus, ...fields, aborted };
  }

  function readQuery() {
    for (const [key, value] of new URLSearchParams(location.search)) {
      if (key === "composite") {
        if (["", "1", "true"].includes(value)) given.set(key, "");
        else if (!["0", "false"].includes(value)) given.set(key, value);
        fromQuery.add(key);
      } else if (kFlags.includes(key)) {
        given.set(key, value);
        fromQuery.add(key);
      } else {
        dropped.push({ flag: null, message: `the page takes no key "${key}"; it takes ${kFlags.join(", ")}` });
      }
    }
  }

  // Leaves out the query's value that `message` names, and renders without it; false when the
  // refusal is not of such a value.
  function dropQueryValue(message) {
    const named = /--([a-z-]+)/.exec(message);
    if (!named || !fromQuery.has(named[1])) return false;
    given.delete(named[1]);
    fromQuery.delete(named[1]);
    dropped.push({ flag: named[1], message });
    requestRender();
    return true;
  }

  // The refusals whose controls are marked: the dropped query values', and `current`.
  function marks(current) {
    return [...dropped.map((d) => d.message), ...(current ? [current] : [])];
  }

  function orderedFlags() {
    return kFlags.filter((flag) => given.has(flag)).map((flag) => [flag, given.get(flag)]);
  }

  function post() {
    const request = { type: "render", generation, flags: orderedFlags() };
    if (imageChanged) {
      request.image = document.querySelector('input[name="input"]:checked').value === "own" ? userImage : null;
      imageChanged = false;
    }
    busy = true;
    worker.postMessage(request);
  }

  function requestRender() {
    if (pageRefusal) {
      showRefusal(pageRefusal);
      return;
    }
    generation += 1;
    if (latest) {
      Atomics.store(latest, 0, generation);
      post();
    } else if (busy) {
      waiting = true;
    } else {
      post();
    }
  }

  function edit(flag, text) {
    fromQuery.delete(flag);
    dropped = dropped.filter((d) => d.flag !== flag);
    if (text === null || (text === "" && flag !== "composite")) given.delete(flag);
    else given.set(flag, text);
    requestRender();
  }

  function shellWord(text) {
    return /^[A-Za-z0-9_.\/,:=+-]*$/.test(text) ? text : `'${text.replace(/'/g, "'\\''")}'`;
  }

  function showCommand(flags) {
    const words = flags.map(([key, value]) => (value === "" ? `--${key}` : shellWord(`--${key}=${value}`)));
    commandText.textContent = ["vorlane-render", ...words].join(" ");
    const sample = flags.find(([key, value]) => key === "input" && !userImageInUse(value));
    document.getElementById("sample-download-note").hidden = !sample;
  }

  function userImageInUse(name) {
    return userImage !== null && userImage.name === name &&
      document.querySelector('input[name="input"]:checked').value === "own";
  }

  // Shows the values that the page did not set: vorlane-render's defaults, and the centre at
  // the frame's centre.
  function showValues(values, flags) {
    const text = {
      size: values.size.join("x"),
      center: flags.find(([key]) => key === "center")[1],
      width: values.width, height: values.height, thickness: values.thickness, softness: values.softness,
      inside: values.inside, outside: values.outside,
      "scale-x": values["scale-x"], "scale-y": values["scale-y"], aspect: values.aspect,
      quality: values.quality, extent: values.extent ? values.extent.join(",") : "",
    };
    for (const [flag, value] of Object.entries(text)) {
      if (!given.has(flag) && show[flag]) show[flag](String(value));
    }
    if (flags.some(([key]) => key === "center")) show.center(flags.find(([key]) => key === "center")[1]);
    show.composite(values.composite);
    document.getElementById("size-width").disabled = userImageInUse(flags.find(([k]) => k === "input")?.[1]);
    document.getElementById("size-height").disabled = document.getElementById("size-width").disabled;
  }

  function showRefusal(message) {
    refusal.textContent = `Refused, not drawn: ${message}`;
    refusal.hidden = false;
    canvas.classList.add("refused");
    VorlaneControls.markRefused(marks(message));
    window.vorlaneFrame = null;
    commandText.textContent = `Nothing drawn: ${message}`;
    document.getElementById("sample-download-note").hidden = true;
    statusLine.textContent = "Nothing drawn.";
    setStatus({ state: "refused", generation, message, command: commandText.textContent });
  }

  // Why values of the query string are not in the frame on screen, beside it.
  function showDropped() {
    refusal.textContent = dropped.map((d) => `Left out of the address: ${d.message}`).join("\n");
    refusal.hidden = dropped.length === 0;
    VorlaneControls.markRefused(marks(null));
  }

  function draw(reply) {
    canvas.width = reply.width;
    canvas.height = reply.height;
    // Small frames shown at a whole zoom, so that their pixels stay square and sharp.
    const zoom = Math.max(1, Math.min(8, Math.floor(Math.min(640 / reply.width, 480 / reply.height))));
    canvas.style.width = `${reply.width * zoom}px`;
    const pixels = new ImageData(new Uint8ClampedArray(reply.rgba.buffer.slice(0)), reply.width, reply.height);
    canvas.getContext("2d").putImageData(pixels, 0, 0);
    canvas.classList.remove("refused");
    showDropped();
    window.vorlaneFrame = { width: reply.width, height: reply.height, rgba: reply.rgba };
  }

  function describeTime(reply) {
    const stopped = aborted ? `; ${aborted} render${aborted === 1 ? "" : "s"} stopped for a newer change` : "";
    return `Rendered ${reply.width} × ${reply.height} in ${reply.ms.toFixed(2)} ms${stopped}.`;
  }

  worker.onmessage = (event) => {
    const reply = event.data;
    if (reply.type === "ready") {
      show = { ...VorlaneControls.buildRing(document.getElementById("ring"), reply.parameters, edit),
        ...VorlaneControls.bindFrame(edit) };
      for (const [flag, text] of given) if (show[flag] && flag !== "composite") show[flag](text);
      requestRender();
      return;
    }
    if (reply.type === "started") {
      setStatus({ rendering: reply.generation });
      return;
    }
    if (reply.type === "timed") {
      setStatus({ timed: reply });
      return;
    }
    busy = false;
    if (reply.type === "refused") {
      if (reply.generation === generation && !dropQueryValue(reply.message)) showRefusal(reply.message);
    } else if (reply.type === "aborted") {
      aborted += 1;
      setStatus({ lastAborted: reply.generation });
    } else if (reply.type === "frame") {
      lastValues = reply.values;
      draw(reply);
      showValues(reply.values, reply.flags);
      showCommand(reply.flags);
      statusLine.textContent = describeTime(reply);
      setStatus({ state: "drawn", generation: reply.generation, ms: reply.ms,
        command: commandText.textContent, current: reply.generation === generation,
        dropped: dropped.map((d) => d.message) });
    } else if (reply.type === "failed") {
      statusLine.textContent = `The render failed: ${reply.message || `module error ${reply.code}`}`;
      setStatus({ state: "failed", generation: reply.generation, message: statusLine.textContent });
    }
    if (waiting) {
      waiting = false;
      post();
    }
  };

  // Dragging on the frame moves the centre, in the frame's pixels (pixel centres at whole
  // coordinates).
  function centreAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = ((event.clientX - box.left) / box.width) * canvas.width - 0.5;
    const y = ((event.clientY - box.top) / box.height) * canvas.height - 0.5;
    edit("center", `${Math.round(x * 10) / 10},${Math.round(y * 10) / 10}`);
  }
  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    centreAt(event);
  });
  canvas.addEventListener("pointermove", (event) => {
    if (canvas.hasPointerCapture(event.pointerId)) centreAt(event);
  });

  // The sample image as a PNG of the frame's size: the file that the command's --input names.
  window.vorlaneSamplePng = (width, height) => VorlanePng.encode(width, height, VorlaneSample.pixels(width, height));

  document.getElementById("sample-download").addEventListener("click", async (event) => {
    event.preventDefault();
    if (!lastValues) return;
    const [width, height] = lastValues.size;
    const url = URL.createObjectURL(new Blob([await window.vorlaneSamplePng(width, height)], { type: "image/png" }));
    const link = Object.assign(document.createElement("a"), { href: url, download: VorlaneSample.fileName(width, height) });
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });

  async function chooseInput() {
    const own = document.querySelector('input[name="input"]:checked').value === "own";
    const file = document.getElementById("own-image").files[0];
    pageRefusal = null;
    if (own && file) {
      try {
        userImage = { name: file.name, ...(await VorlanePng.decode(new Uint8Array(await file.arrayBuffer()), kMaxSide, kMaxPixels)) };
        given.delete("size");
      } catch (error) {
        userImage = null;
        pageRefusal = `--input: ${file.name} ${error.message}; it accepts a readable PNG image`;
      }
    }
    imageChanged = true;
    requestRender();
  }
  for (const radio of document.querySelectorAll('input[name="input"]')) radio.addEventListener("change", chooseInput);
  document.getElementById("own-image").addEventListener("change", () => {
    document.querySelector('input[name="input"][value="own"]').checked = true;
    chooseInput();
  });

  document.getElementById("copy-command").addEventListener("click", () => {
    navigator.clipboard.writeText(commandText.textContent);
  });

  // Times the frame on screen in the worker, as vorlane-render --time does: the answer lands in
  // window.vorlaneStatus.timed.
  window.vorlaneTime = (runs) => worker.postMessage({ type: "time", generation, runs });

  readQuery();
  worker.postMessage({ type: "start", shared });
})();
