// The preview page in Debian's chromium against vorlane-render: every frame byte for byte, the
// controls, the abort of a stale render, and refusals.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import pngjs from "pngjs";
import { kCorpusCases, kSeededCases } from "./frame_cases.mjs";
import {
  firstDifference, nativeFrame, nativeRefusal, openPage, pageFrame, samplePng, settled, startSession,
} from "../support/browser_session.mjs";

const kTestDir = dirname(fileURLToPath(import.meta.url));

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

function sizeOf(flags) {
  return flags.find(([key]) => key === "size")[1].split("x").map(Number);
}

// The page's frame for the flags, and vorlane-render's, over the page's sample image in
// composite mode.
async function bothFrames(flags) {
  const { page, status } = await openPage(session, flags);
  try {
    assert.equal(status.state, "drawn", `the page did not draw: ${status.message}`);
    const frame = await pageFrame(page);
    let native = flags;
    if (flags.some(([key]) => key === "composite")) {
      const [width, height] = sizeOf(flags);
      native = [...flags, ["input", await samplePng(session, page, width, height)]];
    }
    return { page, frame, native: nativeFrame(session, native), status };
  } catch (error) {
    await page.close();
    throw error;
  }
}

async function assertSameAsRenderer(flags) {
  const { page, frame, native } = await bothFrames(flags);
  await page.close();
  assert.ok(frame.isUint8Array, "window.vorlaneFrame.rgba is a Uint8Array");
  assert.equal(firstDifference(frame, native), null);
}

describe("frames are byte-identical to vorlane-render's", () => {
  for (const [name, flags] of [...kCorpusCases, ...kSeededCases]) {
    test(name, { timeout: 60000 }, () => assertSameAsRenderer(flags));
  }
});

test("the page's command is the frame's flags, with the sample image named", { timeout: 60000 }, async () => {
  const flags = [["size", "97x61"], ["center", "48.5,30.25"], ["inside", "#e67828"], ["composite", ""]];
  const { page, status } = await openPage(session, flags);
  await page.close();
  assert.equal(status.command,
    "vorlane-render --size=97x61 --center=48.5,30.25 '--inside=#e67828' --composite --input=vorlane-sample-97x61.png");
});

test("without a centre the page centres the ring in the frame", { timeout: 60000 }, async () => {
  const { page, frame, status } = await bothFrames([["size", "97x60"], ["thickness", "5"]]);
  await page.close();
  assert.match(status.command, /--center=48\.5,30(\s|$)/);
  assert.equal(firstDifference(frame, nativeFrame(session, [["size", "97x60"], ["center", "48.5,30"], ["thickness", "5"]])), null);
});

test("dragging on the canvas moves the centre", { timeout: 60000 }, async () => {
  const flags = [["size", "160x120"], ["center", "20,20"], ["width", "60"], ["height", "40"]];
  const { page } = await openPage(session, flags);
  const box = await page.locator("#frame").boundingBox();
  const at = (x, y) => [box.x + ((x + 0.5) * box.width) / 160, box.y + ((y + 0.5) * box.height) / 120];
  await page.mouse.move(...at(70, 50));
  await page.mouse.down();
  await page.mouse.move(...at(90, 60), { steps: 4 });
  await page.mouse.move(...at(110, 80), { steps: 4 });
  await page.mouse.up();
  const status = await settled(page);
  const centre = /--center=(-?[\d.]+),(-?[\d.]+)/.exec(status.command);
  assert.ok(centre, status.command);
  assert.ok(Math.abs(centre[1] - 110) <= 0.5 && Math.abs(centre[2] - 80) <= 0.5, `centre ${centre[1]},${centre[2]}`);
  const frame = await pageFrame(page);
  await page.close();
  const moved = flags.map(([key, value]) => [key, key === "center" ? `${centre[1]},${centre[2]}` : value]);
  assert.equal(firstDifference(frame, nativeFrame(session, moved)), null);
});

test("a slider change renders the frame again", { timeout: 60000 }, async () => {
  const { page, status: first } = await openPage(session, [["size", "120x90"], ["center", "60,45"]]);
  await page.locator("#thickness-slider").focus();
  await page.keyboard.press("End"); // the slider's high end, 50
  await page.waitForFunction((g) => window.vorlaneStatus.generation > g, first.generation);
  const status = await settled(page);
  assert.match(status.command, /--thickness=50(\s|$)/);
  assert.equal(await page.locator("#thickness").inputValue(), "50");
  const frame = await pageFrame(page);
  await page.close();
  assert.equal(firstDifference(frame, nativeFrame(session, [["size", "120x90"], ["center", "60,45"], ["thickness", "50"]])), null);
});

test("a change during a long render stops it, and the last change's frame is drawn", { timeout: 120000 }, async () => {
  const long = [["size", "1920x1080"], ["center", "960,540"], ["width", "2000"], ["height", "1900"],
    ["thickness", "1000"], ["softness", "1"]];
  const page = await session.newPage();
  await page.goto(session.origin + "?" + new URLSearchParams(long));
  // Once the long render has started, move the softness slider to its low end.
  await page.waitForFunction(() => window.vorlaneStatus.rendering === 1);
  await page.locator("#softness-slider").focus();
  await page.keyboard.press("Home");
  const status = await settled(page, 90000);
  assert.equal(status.lastAborted, 1, "the first render was stopped");
  assert.ok(status.aborted >= 1);
  assert.ok(status.generation > 1);
  assert.match(status.command, /--softness=0(\s|$)/);
  const frame = await pageFrame(page);
  await page.close();
  const last = long.map(([key, value]) => [key, key === "softness" ? "0" : value]);
  assert.equal(firstDifference(frame, nativeFrame(session, last)), null);
});

// The user's own PNG files: the kinds whose reading differs most between decoders, each
// written so that a slip in the page's reading shows in the composite. pngjs writes what it can,
// filtering each row as it sees fit; write_png_kinds.py writes the palette, low-depth and
// interlaced kinds, its rows cycling through the five filters.
function pngjsFile(width, height, bitDepth, colorType, pixel) {
  const channels = bitDepth === 16 ? new Uint16Array(width * height * 4) : new Uint8Array(width * height * 4);
  for (let i = 0; i < channels.length; i += 4) channels.set(pixel((i / 4) % width, Math.floor(i / 4 / width)), i);
  const data = Buffer.from(channels.buffer);
  return pngjs.PNG.sync.write({ width, height, data }, { bitDepth, colorType, inputColorType: 6 });
}
const kOwnImages = [
  ["grey with alpha", "own-grey-alpha.png", () => pngjsFile(53, 37, 8, 4,
    (x, y) => [(x * 5) & 255, (y * 7) & 255, (x * y) & 255, (x + 3 * y) % 3 ? 255 : 90])],
  // Low bytes unlike the high ones, so that rounding to 8 bits instead of cutting shows.
  ["16-bit RGBA", "own-rgba-16.png", () => pngjsFile(47, 33, 16, 6,
    (x, y) => [(x * 1409 + y * 97 + 0x80) & 0xffff, (y * 2003 + 0xc1) & 0xffff, (x * y * 331 + 0x7f) & 0xffff,
      ((x + y) % 4 ? 0xffff : 0x6090) - x * 5])],
  ["8-bit palette with a shorter transparency chunk", "palette-trns.png"],
  ["2-bit grey with a transparent grey", "grey-2bit-key.png"],
  ["interlaced RGB with a transparent colour and a gamma chunk", "interlaced-rgb-key.png"],
];

// The page's composite over the user's file, once the page has taken it.
async function ownImageFrame(flags, path, name) {
  const { page } = await openPage(session, flags);
  await page.locator("#own-image").setInputFiles(path);
  await page.waitForFunction((n) => (window.vorlaneStatus.command || "").includes(`--input=${n}`), name);
  const status = await settled(page);
  const frame = await pageFrame(page);
  await page.close();
  return { status, frame };
}

describe("composite over the user's own PNG, as vorlane-render reads it", () => {
  before(() => {
    execFileSync("python3", [join(kTestDir, "write_png_kinds.py"), session.work]);
  });
  const flags = [["center", "20,15"], ["width", "30"], ["height", "20"], ["thickness", "6"], ["composite", ""]];
  for (const [kind, name, write] of kOwnImages) {
    test(kind, { timeout: 60000 }, async () => {
      const path = join(session.work, name);
      if (write) writeFileSync(path, write());
      const { frame } = await ownImageFrame(flags, path, name);
      assert.equal(firstDifference(frame, nativeFrame(session, [...flags, ["input", path]])), null);
    });
  }

  // Damaged files that vorlane-render refuses, and bytes after the end chunk, which it ignores.
  const good = () => pngjsFile(21, 13, 8, 6, (x, y) => [x * 12, y * 19, 40, 255 - x]);
  const damaged = [
    ["that is not a PNG", () => Buffer.from("GIF89a, or anything but a PNG file")],
    ["with a broken check sum", () => {
      const file = good();
      file[file.length - 20] ^= 1; // in the data chunk, whose check sum then fails
      return file;
    }],
    ["cut short", () => good().subarray(0, 60)],
    ["wider than a frame", () => pngjsFile(32768, 1, 8, 6, () => [1, 2, 3, 4])],
  ];
  for (const [kind, write] of damaged) {
    test(`a file ${kind} is refused as vorlane-render refuses it`, { timeout: 60000 }, async () => {
      const path = join(session.work, "damaged.png");
      writeFileSync(path, write());
      const native = nativeRefusal([...flags, ["input", path]]);
      assert.notEqual(native.status, 0, "vorlane-render refuses it");
      const { page } = await openPage(session, flags);
      await page.locator("#own-image").setInputFiles(path);
      await page.waitForFunction(() => window.vorlaneStatus.state === "refused" ||
        (window.vorlaneStatus.command || "").includes("--input=damaged.png"));
      const status = await settled(page);
      await page.close();
      assert.equal(status.state, "refused", "the page drew it");
      assert.match(status.message, /^--input: damaged\.png (is not a PNG file|is damaged|is 32768x1)/);
    });
  }
  test("bytes after the end chunk are ignored, as vorlane-render ignores them", { timeout: 60000 }, async () => {
    const path = join(session.work, "trailing.png");
    writeFileSync(path, Buffer.concat([good(), Buffer.from("trailing bytes")]));
    const { frame } = await ownImageFrame(flags, path, "trailing.png");
    assert.equal(firstDifference(frame, nativeFrame(session, [...flags, ["input", path]])), null);
  });
});

// The query's other values stay: a value the renderer refuses is left out, the frame drawn with
// the rest, its control marked and the reason shown; the other fields keep their values.
describe("a refused value in the query string is left out, and the rest drawn", () => {
  const rest = [["size", "83x61"], ["thickness", "12"]];
  for (const [flag, value] of [["width", "5000"], ["size", "0x10"], ["aspect", "1/0"], ["inside", "#12345"],
    ["center", "40000,1"], ["extent", "0,0,40000,10"]]) {
    test(`${flag}=${value}`, { timeout: 60000 }, async () => {
      const flags = [...rest.filter(([key]) => key !== flag), [flag, value]];
      const { page, status } = await openPage(session, flags);
      const frame = await pageFrame(page);
      const shown = await page.locator("#refusal").textContent();
      const marked = await page.locator(".refused[data-flag]").evaluateAll((es) => es.map((e) => e.dataset.flag));
      const thickness = await page.locator("#thickness").inputValue();
      const height = await page.locator("#height").inputValue();
      await page.close();
      const native = nativeRefusal([[flag, value]]);
      assert.equal(native.status, 2, "vorlane-render refuses it too");
      assert.equal(status.state, "drawn", status.message);
      assert.deepEqual(status.dropped, [native.message]);
      assert.ok(shown.includes(native.message), shown);
      assert.ok(marked.length > 0 && marked.every((f) => f === flag), `marked: ${marked}`);
      assert.equal(thickness, "12");
      assert.equal(height, "50");
      const drawn = flags.filter(([key]) => key !== flag);
      assert.ok(!status.command.includes(`--${flag}=${value}`), status.command);
      assert.match(status.command, /--thickness=12(\s|$)/);
      const [width, heightOf] = (drawn.find(([key]) => key === "size") || ["size", "100x100"])[1].split("x");
      const centred = [...drawn, ["center", `${width / 2},${heightOf / 2}`]];
      assert.equal(firstDifference(frame, nativeFrame(session, centred)), null);
    });
  }
});

// After an edit the renderer refuses, nothing is on screen, and the command box says so.
test("a refused edit draws nothing and the command box says why", { timeout: 60000 }, async () => {
  const { page } = await openPage(session, [["size", "90x70"]]);
  await page.locator("#thickness").fill("5000");
  await page.waitForFunction(() => window.vorlaneStatus.state === "refused");
  const status = await settled(page);
  const command = await page.locator("#command").textContent();
  const hidden = await page.locator("#frame").evaluate((e) => getComputedStyle(e).visibility === "hidden");
  const frame = await pageFrame(page);
  await page.close();
  const native = nativeRefusal([["size", "90x70"], ["thickness", "5000"]]);
  assert.equal(native.status, 2);
  assert.equal(status.message, native.message);
  assert.equal(command, `Nothing drawn: ${native.message}`);
  assert.equal(status.command, command);
  assert.equal(frame, null);
  assert.ok(hidden, "the canvas is hidden");
});
