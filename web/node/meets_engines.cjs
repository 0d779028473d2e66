// Exits 0 when the Node.js running it meets the engines range of every package that
// web/package-lock.json pins; else prints each range it misses and exits 1. Plain CommonJS, so
// that an older Node.js still runs it far enough to say so.
"use strict";
const path = require("path");
const web = path.join(__dirname, "..");
const semver = require(path.join(web, "node_modules/semver"));
const lock = require(path.join(web, "package-lock.json"));

const wanted = { includePrerelease: true };
const missed = Object.entries(lock.packages)
  .filter(([, pkg]) => pkg.engines && pkg.engines.node)
  .filter(([, pkg]) => !semver.satisfies(process.version, pkg.engines.node, wanted))
  .map(([where, pkg]) => {
    const name = where.replace(/^node_modules\//, "");
    return `${name} ${pkg.version} needs Node.js ${pkg.engines.node}`;
  });
if (missed.length > 0) {
  console.log(missed.join("; "));
  process.exit(1);
}
