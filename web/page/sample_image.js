// The built-in sample image that composite mode lays the ring over: made for any frame size, so
// the size stays the user's; the page offers the same bytes as a PNG for vorlane-render --input.
// Its channels all differ and vary across it, and it is half transparent in places, so the
// checkerboard behind the canvas shows through the composite.
"use strict";

var VorlaneSample = {
  fileName(width, height) {
    return `vorlane-sample-${width}x${height}.png`;
  },

  // Straight RGBA bytes, rows from the top.
  pixels(width, height) {
    const rgba = new Uint8Array(width * height * 4);
    const cell = Math.max(4, Math.round(Math.min(width, height) / 10));
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const o = (y * width + x) * 4;
        const dark = (Math.floor(x / cell) + Math.floor(y / cell)) % 2 === 0;
        rgba[o] = Math.floor((x * 255) / Math.max(1, width - 1));
        rgba[o + 1] = Math.floor((y * 255) / Math.max(1, height - 1));
        rgba[o + 2] = dark ? 60 : 190;
        rgba[o + 3] = y < height / 3 ? 255 : dark ? 255 : 120;
      }
    }
    return rgba;
  },
};
