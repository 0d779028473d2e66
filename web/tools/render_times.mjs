// Render times of the page beside vorlane-render's: the default frame and 1920 x 1080 frames,
// each rendered again and again in the same buffers after one warm-up (the page in its worker,
// vorlane-render with --time). Needs the page built (bash scripts/preview.sh --build-only) and
// the Linux build's vorlane-render.
//
//   "$(bash scripts/page_node.sh)" web/tools/render_times.mjs [RUNS]
import { execFileSync } from "node:child_process";
import { argumentsOf, kRenderer, openPage, samplePng, startSession } from "../support/browser_session.mjs";

const runs = Number(process.argv[2] || 100);
const cases = [
  ["default frame (100 x 100)", []],
  ["1920 x 1080, default ring", [["size", "1920x1080"], ["center", "960,540"]]],
  ["1920 x 1080, ring 1800 x 1000, thickness 40", [["size", "1920x1080"], ["center", "960,540"],
    ["width", "1800"], ["height", "1000"], ["thickness", "40"]]],
  ["1920 x 1080, composite, ring 1800 x 1000, thickness 40", [["size", "1920x1080"], ["center", "960,540"],
    ["width", "1800"], ["height", "1000"], ["thickness", "40"], ["composite", ""]]],
];

function nativeTimes(flags) {
  const text = execFileSync(kRenderer, [...argumentsOf(flags), `--time=${runs}`]).toString();
  const [, median, min] = /median_ms=([\d.]+) min_ms=([\d.]+)/.exec(text);
  return { median: Number(median), min: Number(min) };
}

const session = await startSession();
console.log(`| frame | page median ms | page min ms | vorlane-render median ms | vorlane-render min ms |`);
console.log(`|---|---|---|---|---|`);
for (const [name, flags] of cases) {
  const { page } = await openPage(session, flags);
  await page.evaluate((n) => window.vorlaneTime(n), runs);
  await page.waitForFunction(() => window.vorlaneStatus.timed, null, { timeout: 600000 });
  const timed = await page.evaluate(() => window.vorlaneStatus.timed);
  // vorlane-render composites over the same sample image.
  const composite = flags.some(([key]) => key === "composite");
  const input = composite ? [["input", await samplePng(session, page, 1920, 1080)]] : [];
  await page.close();
  const native = nativeTimes([...flags, ...input]);
  console.log(`| ${name} | ${timed.median.toFixed(3)} | ${timed.min.toFixed(3)} | ${native.median.toFixed(3)} | ${native.min.toFixed(3)} |`);
}
await session.close();
