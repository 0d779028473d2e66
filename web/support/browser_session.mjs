// What the browser test and the page's tools share: the built page served on the loopback by
// the plain static server, Debian's chromium driven headless by playwright-core, and
// vorlane-render (the Linux build) for the frames the page must match byte for byte.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import pngjs from "pngjs";
import { serve } from "../serve.mjs";

const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const kSite = process.env.VORLANE_SITE || join(kRepo, "build/wasm/site");
export const kRenderer = process.env.VORLANE_RENDER || join(kRepo, "build/linux-i686/bin/vorlane-render");

// The browser on PATH, unless VORLANE_CHROMIUM names one.
function browserPath() {
  if (process.env.VORLANE_CHROMIUM) return process.env.VORLANE_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

// Flags as [name, value] pairs; a value of "" is a flag without one (--composite).
export function queryOf(flags) {
  return "?" + new URLSearchParams(flags).toString();
}
export function argumentsOf(flags) {
  return flags.map(([key, value]) => (value === "" ? `--${key}` : `--${key}=${value}`));
}

export async function startSession() {
  const server = await serve(kSite, 0);
  const browser = await chromium.launch({
    executablePath: browserPath(),
    // Nothing here may reach past the loopback: no background fetches of the browser's own.
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const work = mkdtempSync(join(tmpdir(), "vorlane-browser-"));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  return {
    origin,
    work,
    async newPage() {
      const page = await context.newPage();
      page.on("pageerror", (error) => {
        throw new Error(`the page threw: ${error.message}`);
      });
      return page;
    },
    async close() {
      await browser.close();
      server.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

// Waits until the page has answered its latest change: drawn, refused or failed.
export async function settled(page, timeout = 30000) {
  await page.waitForFunction(() => {
    const s = window.vorlaneStatus;
    return s && ((s.state === "drawn" && s.current) || s.state === "refused" || s.state === "failed");
  }, null, { timeout });
  return page.evaluate(() => window.vorlaneStatus);
}

export async function openPage(session, flags) {
  const page = await session.newPage();
  await page.goto(session.origin + queryOf(flags));
  return { page, status: await settled(page) };
}

// window.vorlaneFrame with its bytes as a Buffer (null when the page drew nothing).
export async function pageFrame(page) {
  const frame = await page.evaluate(() => {
    const f = window.vorlaneFrame;
    if (!f) return null;
    let text = "";
    for (let i = 0; i < f.rgba.length; i += 0x8000) {
      text += String.fromCharCode(...f.rgba.subarray(i, i + 0x8000));
    }
    return { width: f.width, height: f.height, base64: btoa(text), isUint8Array: f.rgba instanceof Uint8Array };
  });
  if (!frame) return null;
  return { width: frame.width, height: frame.height, rgba: Buffer.from(frame.base64, "base64"), isUint8Array: frame.isUint8Array };
}

// The page's sample image for a frame size, as the PNG file that its download link gives.
export async function samplePng(session, page, width, height) {
  const base64 = await page.evaluate(async ([w, h]) => {
    const bytes = await window.vorlaneSamplePng(w, h);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, [width, height]);
  const path = join(session.work, `sample-${width}x${height}.png`);
  writeFileSync(path, Buffer.from(base64, "base64"));
  return path;
}

// vorlane-render's frame for the flags, decoded from the PNG it writes: {width, height, rgba}.
export function nativeFrame(session, flags) {
  const out = join(session.work, "native.png");
  execFileSync(kRenderer, [...argumentsOf(flags), `--out=${out}`], { stdio: ["ignore", "ignore", "pipe"] });
  const png = pngjs.PNG.sync.read(readFileSync(out), { skipRescale: true });
  return { width: png.width, height: png.height, rgba: Buffer.from(png.data) };
}

// What vorlane-render says on standard error when it refuses the flags (exit status 2).
export function nativeRefusal(flags) {
  const run = spawnSync(kRenderer, [...argumentsOf(flags), "--out=/dev/null"], { encoding: "utf8" });
  return { status: run.status, message: run.stderr.trim() };
}

// The first differing byte of two frames, for a failure message; null when they are the same.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`;
  const index = a.rgba.findIndex((byte, i) => byte !== b.rgba[i]);
  if (index < 0 && a.rgba.length === b.rgba.length) return null;
  const pixel = index >> 2;
  return `pixel (${pixel % a.width}, ${Math.floor(pixel / a.width)}) channel ${index & 3}: ` +
    `page ${a.rgba.subarray(index & ~3, (index & ~3) + 4).join(",")}, vorlane-render ${b.rgba.subarray(index & ~3, (index & ~3) + 4).join(",")}`;
}
