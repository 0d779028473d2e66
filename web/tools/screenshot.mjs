// The README's picture of the page: the page served as the browser test serves it, a ring
// composited over the sample image, taken with the same browser. Run on purpose after
// bash scripts/preview.sh --build-only; it writes docs/preview.png.
//
//   "$(bash scripts/page_node.sh)" web/tools/screenshot.mjs
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { openPage, startSession } from "../support/browser_session.mjs";

const out = join(dirname(fileURLToPath(import.meta.url)), "../../docs/preview.png");
const session = await startSession();
const { page } = await openPage(session, [["size", "480x320"], ["center", "250,150"], ["width", "340"],
  ["height", "210"], ["thickness", "30"], ["softness", "0.8"], ["inside", "#ffe27a"], ["outside", "#c0286e"],
  ["composite", ""]]);
await page.locator("#advanced").evaluate((fold) => {
  fold.open = true;
});
await page.screenshot({ path: out, fullPage: true });
await session.close();
console.log(out);
