// PNG files to and from straight 8-bit RGBA, rows from the top, in the page and its worker.
// Decoding follows vorlane-render's reading of a PNG: palettes and low bit depths expanded,
// 16-bit channels cut to their high byte, grey copied to red, green and blue, transparency
// chunks turned into alpha, alpha 255 where the file has none. A canvas would premultiply the
// pixels and lose bytes, so the page never decodes through one.
"use strict";

var VorlanePng = (function () {
  const kSignature = [137, 80, 78, 71, 13, 10, 26, 10];

  const crcTable = (function () {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  async function transform(bytes, stream) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }

  function chunk(type, data) {
    const bytes = new Uint8Array(12 + data.length);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) bytes[4 + i] = type.charCodeAt(i);
    bytes.set(data, 8);
    view.setUint32(8 + data.length, crc32(bytes.subarray(4, 8 + data.length)));
    return bytes;
  }

  // An 8-bit RGBA PNG of the pixels, every row unfiltered.
  async function encode(width, height, rgba) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 6, 0, 0, 0], 8);
    const rows = new Uint8Array(height * (1 + width * 4));
    for (let y = 0; y < height; y++) {
      rows.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), y * (1 + width * 4) + 1);
    }
    const parts = [
      new Uint8Array(kSignature),
      chunk("IHDR", header),
      chunk("IDAT", await transform(rows, new CompressionStream("deflate"))),
      chunk("IEND", new Uint8Array(0)),
    ];
    const file = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      file.set(p, at);
      at += p.length;
    }
    return file;
  }

  function readChunks(file) {
    for (let i = 0; i < 8; i++) {
      if (file[i] !== kSignature[i]) throw new Error("is not a PNG file");
    }
    const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
    const chunks = { idat: [] };
    for (let at = 8; at + 12 <= file.length; ) {
      const length = view.getUint32(at);
      const type = String.fromCharCode(...file.subarray(at + 4, at + 8));
      if (at + 12 + length > file.length) throw new Error("is truncated");
      const data = file.subarray(at + 8, at + 8 + length);
      if (crc32(file.subarray(at + 4, at + 8 + length)) !== view.getUint32(at + 8 + length)) {
        throw new Error("is damaged (a chunk's check sum is wrong)");
      }
      if (type === "IDAT") chunks.idat.push(data);
      else if (type === "IEND") return chunks;
      else chunks[type] = data;
      at += 12 + length;
    }
    throw new Error("is truncated");
  }

  function unfilter(data, at, rowBytes, rows, bpp, out) {
    let previous = new Uint8Array(rowBytes);
    for (let y = 0; y < rows; y++) {
      const filter = data[at++];
      const row = out.subarray(y * rowBytes, (y + 1) * rowBytes);
      row.set(data.subarray(at, at + rowBytes));
      at += rowBytes;
      for (let i = 0; i < rowBytes; i++) {
        const a = i >= bpp ? row[i - bpp] : 0;
        const b = previous[i];
        const c = i >= bpp ? previous[i - bpp] : 0;
        let add = 0;
        if (filter === 1) add = a;
        else if (filter === 2) add = b;
        else if (filter === 3) add = (a + b) >> 1;
        else if (filter === 4) {
          const p = a + b - c;
          const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        } else if (filter !== 0) throw new Error("is damaged (unknown row filter)");
        row[i] = (row[i] + add) & 0xff;
      }
      previous = row;
    }
    return at;
  }

  const kPasses = [
    [0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2],
  ];

  // Straight 8-bit RGBA of a PNG file's bytes: {width, height, rgba}. Throws an Error whose
  // message follows the file's name ("is not a PNG file").
  async function decode(file, maxSide, maxPixels) {
    const chunks = readChunks(file);
    if (!chunks.IHDR || chunks.idat.length === 0) throw new Error("is damaged (no header or data)");
    const h = new DataView(chunks.IHDR.buffer, chunks.IHDR.byteOffset, 13);
    const width = h.getUint32(0), height = h.getUint32(4);
    const depth = chunks.IHDR[8], colour = chunks.IHDR[9], interlace = chunks.IHDR[12];
    if (width < 1 || height < 1 || width > maxSide || height > maxSide || width * height > maxPixels) {
      throw new Error(`is ${width}x${height}, more than the page lays out`);
    }
    const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour];
    if (channels === undefined) throw new Error("is damaged (unknown colour type)");
    const idat = new Uint8Array(chunks.idat.reduce((n, d) => n + d.length, 0));
    let at = 0;
    for (const d of chunks.idat) {
      idat.set(d, at);
      at += d.length;
    }
    const data = await transform(idat, new DecompressionStream("deflate"));
    const bitsPerPixel = channels * depth;
    const bpp = Math.max(1, bitsPerPixel >> 3);
    const rgba = new Uint8Array(width * height * 4);
    const palette = chunks.PLTE;
    const trns = chunks.tRNS;
    const maxValue = (1 << depth) - 1;
    // A sample of `bits` bits at bit position `bit` of row `row`.
    const sample = (row, index) => {
      if (depth === 8) return row[index];
      if (depth === 16) return (row[2 * index] << 8) | row[2 * index + 1];
      const bit = index * depth;
      return (row[bit >> 3] >> (8 - depth - (bit & 7))) & maxValue;
    };
    const to8 = (v) => (depth === 16 ? v >> 8 : depth === 8 ? v : (v * 255) / maxValue);
    const trnsValue = (i) => (trns[2 * i] << 8) | trns[2 * i + 1];
    const put = (row, i, x, y) => {
      const o = (y * width + x) * 4;
      let r, g, b, a;
      if (colour === 3) {
        const index = sample(row, i);
        if (!palette || 3 * index + 2 >= palette.length) throw new Error("is damaged (palette index)");
        r = palette[3 * index];
        g = palette[3 * index + 1];
        b = palette[3 * index + 2];
        a = trns && index < trns.length ? trns[index] : 255;
      } else if (colour === 0 || colour === 4) {
        const grey = sample(row, i * channels);
        r = g = b = to8(grey);
        a = colour === 4 ? to8(sample(row, i * channels + 1)) : trns && grey === trnsValue(0) ? 0 : 255;
      } else {
        const rs = sample(row, i * channels), gs = sample(row, i * channels + 1);
        const bs = sample(row, i * channels + 2);
        r = to8(rs);
        g = to8(gs);
        b = to8(bs);
        a = colour === 6 ? to8(sample(row, i * channels + 3))
          : trns && rs === trnsValue(0) && gs === trnsValue(1) && bs === trnsValue(2) ? 0 : 255;
      }
      rgba[o] = r;
      rgba[o + 1] = g;
      rgba[o + 2] = b;
      rgba[o + 3] = a;
    };
    const passes = interlace === 1 ? kPasses : [[0, 0, 1, 1]];
    at = 0;
    for (const [x0, y0, dx, dy] of passes) {
      const passWidth = Math.ceil((width - x0) / dx), passHeight = Math.ceil((height - y0) / dy);
      if (passWidth <= 0 || passHeight <= 0) continue;
      const rowBytes = Math.ceil((passWidth * bitsPerPixel) / 8);
      if (at + passHeight * (rowBytes + 1) > data.length) throw new Error("is damaged or truncated");
      const rows = new Uint8Array(rowBytes * passHeight);
      at = unfilter(data, at, rowBytes, passHeight, bpp, rows);
      for (let y = 0; y < passHeight; y++) {
        const row = rows.subarray(y * rowBytes, (y + 1) * rowBytes);
        for (let i = 0; i < passWidth; i++) put(row, i, x0 + i * dx, y0 + y * dy);
      }
    }
    return { width, height, rgba };
  }

  return { encode, decode };
})();
