// PNG files to and from straight 8-bit RGBA, rows from the top, in the page. pngjs reads and
// writes the files (its browser build, loaded before this file, sets the global png); this file
// turns its reading into vorlane-render's: palettes and low bit depths expanded, 16-bit channels
// cut to their high byte, grey copied to red, green and blue, transparency chunks turned into
// alpha, alpha 255 where the file has none, and no gamma applied (pngjs only reports it). A
// canvas would premultiply the pixels and lose bytes, so the page never decodes through one.
"use strict";

var VorlanePng = (function () {
  const kSignature = [137, 80, 78, 71, 13, 10, 26, 10];
  // pngjs parses its own Buffer type, which its browser build does not export; a PNG's pixels
  // are one.
  const PngBuffer = new png.PNG({ width: 1, height: 1 }).data.constructor;

  // The size that the header, which must come first, gives: checked before pngjs lays out the
  // pixels, so that a file too big for a frame is refused without taking its memory.
  function headerSize(file) {
    if (file.length < 24 || String.fromCharCode(...file.subarray(12, 16)) !== "IHDR") return null;
    const view = new DataView(file.buffer, file.byteOffset, 24);
    return [view.getUint32(16), view.getUint32(20)];
  }

  // The file up to the end of its end chunk: vorlane-render's reading stops there, and pngjs
  // refuses whatever follows it. A file whose chunks do not reach one is left to pngjs to refuse.
  function throughEndChunk(file) {
    const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
    for (let at = 8; at + 12 <= file.length; at += 12 + view.getUint32(at)) {
      if (view.getUint32(at + 4) === 0x49454e44) return file.subarray(0, at + 12 + view.getUint32(at)); // IEND
    }
    return file;
  }

  // pngjs, told not to rescale, gives palette pixels at 8 bits and other channels at the file's
  // depth (16-bit ones in a Uint16Array); it zeroes a pixel of the transparent colour, whose
  // colour vorlane-render keeps.
  function eightBit({ width, height, depth, colorType, transColor, data }) {
    if (colorType === 3 || (depth === 8 && !transColor)) {
      return new Uint8Array(data.buffer, data.byteOffset, data.length);
    }
    const shift = depth === 16 ? 8 : 0;
    const scale = depth < 8 ? 255 / ((1 << depth) - 1) : 1; // 255, 85 or 17: bits repeated
    const key = transColor && (transColor.length === 1 ? [transColor[0], transColor[0], transColor[0]] : transColor);
    const rgba = new Uint8Array(width * height * 4);
    for (let i = 0; i < rgba.length; i += 4) {
      const keyed = key && data[i + 3] === 0;
      for (let c = 0; c < 3; c++) rgba[i + c] = ((keyed ? key[c] : data[i + c]) >> shift) * scale;
      rgba[i + 3] = (data[i + 3] >> shift) * scale;
    }
    return rgba;
  }

  // An 8-bit RGBA PNG of the pixels. pngjs by default tries every row filter on every row,
  // which takes seconds for a full HD frame; the Sub filter alone, as vorlane-render's fast
  // levels use, with zlib's default strategy takes a fraction of one.
  function encode(width, height, rgba) {
    const file = png.PNG.sync.write({ width, height, data: rgba }, { filterType: 1, deflateStrategy: 0 });
    return new Uint8Array(file.buffer, file.byteOffset, file.length);
  }

  // Straight 8-bit RGBA of a PNG file's bytes: {width, height, rgba}. Throws an Error whose
  // message follows the file's name ("is not a PNG file").
  function decode(file, maxSide, maxPixels) {
    if (file.length < 8 || kSignature.some((byte, i) => file[i] !== byte)) throw new Error("is not a PNG file");
    const size = headerSize(file);
    if (size) {
      const [width, height] = size;
      if (width < 1 || height < 1 || width > maxSide || height > maxSide || width * height > maxPixels) {
        throw new Error(`is ${width}x${height}, more than the page lays out`);
      }
    }
    let image;
    try {
      image = png.PNG.sync.read(PngBuffer.from(throughEndChunk(file)), { skipRescale: true });
    } catch (error) {
      throw new Error(`is damaged or truncated (${error.message})`);
    }
    return { width: image.width, height: image.height, rgba: eightBit(image) };
  }

  return { encode, decode };
})();
