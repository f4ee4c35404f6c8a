// Draws the editions' artwork: the vector logos, favicons and mode icons as
// SVG, and every raster image (favicons, touch and app icons, partner logos,
// venue pictures) with a small rasteriser and PNG/WebP writers of our own, so
// the images are reproducible without any graphics tool. Run by hand from the
// source tree's root after changing a design; the outputs are committed:
//   node shared-assets/scripts/draw-artwork.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { deflateSync } from 'node:zlib';

const root = process.argv[2] ?? process.cwd();
const CONFIGS = 'shared-assets/0/app-configurations';

function write(path, data) {
  const full = join(root, path);
  mkdirSync(dirname(full), { recursive: true });
  writeFileSync(full, data);
}

// ---- vector artwork -----------------------------------------------------------

const FONT = 'font-family="\'Roboto Condensed\', \'Arial Narrow\', Arial, sans-serif" font-weight="700"';

/** The table-soccer mark in a 100 x 100 box: two rods with players and the ball. */
const tableSoccerMark = (green, orange) => `
  <rect x="4" y="4" width="92" height="92" rx="20" fill="${green}"/>
  <rect x="14" y="32" width="72" height="6" rx="3" fill="#ffffff"/>
  <rect x="14" y="62" width="72" height="6" rx="3" fill="#ffffff"/>
  <rect x="26" y="24" width="10" height="22" rx="4" fill="#ffffff"/>
  <rect x="64" y="24" width="10" height="22" rx="4" fill="#ffffff"/>
  <rect x="45" y="54" width="10" height="22" rx="4" fill="#ffffff"/>
  <circle cx="70" cy="80" r="7" fill="${orange}"/>`;

/** The petanque mark: three boules and the jack. */
const petanqueMark = (blue, red) => `
  <rect x="4" y="4" width="92" height="92" rx="20" fill="${blue}"/>
  <circle cx="34" cy="40" r="16" fill="#ffffff"/>
  <circle cx="66" cy="40" r="16" fill="#ffffff" fill-opacity="0.85"/>
  <circle cx="50" cy="68" r="16" fill="#ffffff" fill-opacity="0.7"/>
  <circle cx="76" cy="76" r="7" fill="${red}"/>`;

const svg = (w, h, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}\n</svg>\n`;

// An image cannot use the page's web fonts: the word is fitted to its width (textLength), so
// a wider fallback font never runs past the edge.
const wordmarkLogo = (mark, word, textColor) =>
  svg(
    300,
    100,
    `\n  <g transform="translate(6 10) scale(0.8)">${mark}\n  </g>\n  <text x="100" y="64" font-size="34" ${FONT} letter-spacing="1" textLength="186" lengthAdjust="spacingAndGlyphs" fill="${textColor}">${word}</text>`,
  );

const smallLogo = (mark) => svg(100, 100, mark);

const poweredBy = (mark, word, textColor, mutedColor) =>
  svg(
    300,
    100,
    `\n  <g transform="translate(10 22) scale(0.56)">${mark}\n  </g>\n  <text x="80" y="42" font-size="16" ${FONT} letter-spacing="3" fill="${mutedColor}">POWERED BY</text>\n  <text x="80" y="74" font-size="30" ${FONT} letter-spacing="2" textLength="180" lengthAdjust="spacingAndGlyphs" fill="${textColor}">${word}</text>`,
  );

const editionLogos = (folder, mark, word) => {
  const files = {
    'logo-dark_bg.svg': wordmarkLogo(mark, word, '#ffffff'),
    'logo-light_bg.svg': wordmarkLogo(mark, word, '#202020'),
    'logo-small_dark-bg.svg': smallLogo(mark),
    'logo-small_light-bg.svg': smallLogo(mark),
    'logo-powered_by-dark_bg.svg': poweredBy(mark, word, '#ffffff', '#a8a8a8'),
    'logo-powered_by-light_bg.svg': poweredBy(mark, word, '#202020', '#6f6f6f'),
  };
  for (const [name, text] of Object.entries(files)) write(`${CONFIGS}/${folder}/img/${name}`, text);
  return files;
};

const tsMark = tableSoccerMark('#8dbd6b', '#e16f3d');
const tableSoccerLogos = editionLogos('table_soccer', tsMark, 'MORVALEN');
editionLogos('petanque', petanqueMark('#4657BB', '#FE5C52'), 'BOULVIA');

/** Single-colour silhouette of a mark for pinned tabs. */
const pinned = (body) => svg(100, 100, `<g fill="#000000">${body}</g>`);
write(
  `${CONFIGS}/table_soccer/img/favicon/safari-pinned-tab.svg`,
  pinned(
    '<path fill-rule="evenodd" d="M24 4h52a20 20 0 0 1 20 20v52a20 20 0 0 1-20 20H24A20 20 0 0 1 4 76V24A20 20 0 0 1 24 4zM14 32v6h72v-6zM14 62v6h72v-6z"/>',
  ),
);
write(
  `${CONFIGS}/petanque/img/favicon/safari-pinned-tab.svg`,
  pinned(
    '<circle cx="34" cy="40" r="16"/><circle cx="66" cy="40" r="16"/><circle cx="50" cy="68" r="16"/><circle cx="76" cy="76" r="7"/>',
  ),
);
write(
  `${CONFIGS}/ravk/img/favicon/safari-pinned-tab.svg`,
  pinned('<path d="M50 4 92 18v30c0 24-18 40-42 48C26 88 8 72 8 48V18z"/>'),
);

const browserConfig = (tile) =>
  `<?xml version="1.0" encoding="utf-8"?>\n<browserconfig>\n  <msapplication>\n    <tile>\n      <square150x150logo src="apple-touch-icon.png"/>\n      <TileColor>${tile}</TileColor>\n    </tile>\n  </msapplication>\n</browserconfig>\n`;
write(`${CONFIGS}/table_soccer/img/favicon/browserconfig.xml`, browserConfig('#8dbd6b'));
write(`${CONFIGS}/petanque/img/favicon/browserconfig.xml`, browserConfig('#4657BB'));
write(`${CONFIGS}/ravk/img/favicon/browserconfig.xml`, browserConfig('#008f39'));

// Federation, partner and venue logos.
const shield = (fill, letterColor, letters) =>
  `<path d="M50 4 92 18v30c0 24-18 40-42 48C26 88 8 72 8 48V18z" fill="${fill}"/><text x="50" y="62" text-anchor="middle" font-size="${letters.length > 1 ? 26 : 44}" ${FONT} fill="${letterColor}">${letters}</text>`;
const federationLogo = (textColor) =>
  svg(
    300,
    100,
    `<g transform="translate(4 0)">${shield('#008f39', '#ffffff', 'R')}</g><text x="112" y="66" font-size="46" ${FONT} letter-spacing="4" fill="${textColor}">RAVK</text>`,
  );
const federationSimple = (fill, letterColor) => svg(100, 100, shield(fill, letterColor, 'RAVK'));
const external = 'main-app/public/img/external-logos';
write(`${external}/ravk-logo.svg`, federationLogo('#0b3d1f'));
write(`${external}/ravk-logo-dark-bg.svg`, federationLogo('#ffffff'));
write(`${external}/ravk-logo-simple.svg`, federationSimple('#008f39', '#ffffff'));
write(`${external}/ravk-logo-simple-dark-bg.svg`, federationSimple('#ffffff', '#008f39'));
write(`${CONFIGS}/ravk/img/ravk-logo.svg`, federationLogo('#0b3d1f'));
write(`${CONFIGS}/ravk/img/ravk-logo-dark-bg.svg`, federationLogo('#ffffff'));

const hexagon = (cx, cy, r, fill) => {
  const points = [0, 1, 2, 3, 4, 5]
    .map((i) => [
      cx + r * Math.cos((Math.PI / 3) * i + Math.PI / 6),
      cy + r * Math.sin((Math.PI / 3) * i + Math.PI / 6),
    ])
    .map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`)
    .join(' ');
  return `<polygon points="${points}" fill="${fill}"/>`;
};
const tesselorMark = `${hexagon(30, 36, 14, '#f2a900')}${hexagon(54, 36, 14, '#e07b00')}${hexagon(42, 57, 14, '#c45500')}`;
write(
  `${external}/tesselor-logo.svg`,
  svg(
    300,
    100,
    `${tesselorMark}<text x="82" y="62" font-size="36" ${FONT} letter-spacing="2" fill="#5a3200">TESSELOR</text>`,
  ),
);
const tesselorPowered = (textColor, muted) =>
  svg(
    300,
    100,
    `${tesselorMark}<text x="82" y="44" font-size="15" ${FONT} letter-spacing="3" fill="${muted}">POWERED BY</text><text x="82" y="74" font-size="30" ${FONT} letter-spacing="2" fill="${textColor}">TESSELOR</text>`,
  );
write(`${CONFIGS}/ravk/img/powered-by-tesselor_dark-bg.svg`, tesselorPowered('#ffffff', '#a8a8a8'));
write(`${CONFIGS}/ravk/img/powered-by-tesselor_light-bg.svg`, tesselorPowered('#5a3200', '#6f6f6f'));
write(
  `${external}/sanquo-logo.svg`,
  svg(
    300,
    100,
    `<circle cx="50" cy="50" r="38" fill="#6a1b9a"/><circle cx="50" cy="50" r="20" fill="#ffffff"/><text x="104" y="64" font-size="40" ${FONT} letter-spacing="3" fill="#6a1b9a">SANQUO</text>`,
  ),
);
const venueLogo = (textColor) =>
  svg(
    300,
    100,
    `<path d="M22 92V36l16-26 16 26v56z" fill="#C4161C"/><rect x="32" y="52" width="12" height="18" fill="#ffffff"/><text x="72" y="66" font-size="44" ${FONT} letter-spacing="4" fill="${textColor}">TULMAR</text>`,
  );
write(`${CONFIGS}/tulmar/img/tulmar-logo-dark-bg.svg`, venueLogo('#ffffff'));
write(`${CONFIGS}/tulmar/img/tulmar-logo-light-bg.svg`, venueLogo('#1b1b1b'));

// Mode icons: 24 x 24, a group "icon" without its own fill, so it takes the colour of the page that shows it.
const modeIcon = (body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><g id="icon">${body}</g></svg>\n`;
const MODE_ICONS = {
  swiss: '<path d="M9 3h6v6h6v6h-6v6H9v-6H3V9h6z"/>',
  rounds: '<path fill-rule="evenodd" d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm0 4a6 6 0 1 0 0 12 6 6 0 0 0 0-12z"/>',
  round_robin:
    '<circle cx="12" cy="3.5" r="2.5"/><circle cx="20.1" cy="9.4" r="2.5"/><circle cx="17" cy="19" r="2.5"/><circle cx="7" cy="19" r="2.5"/><circle cx="3.9" cy="9.4" r="2.5"/>',
  poules:
    '<rect x="3" y="3" width="8" height="8" rx="1.5"/><rect x="13" y="3" width="8" height="8" rx="1.5"/><rect x="3" y="13" width="8" height="8" rx="1.5"/><rect x="13" y="13" width="8" height="8" rx="1.5"/>',
  snake_draw:
    '<path d="M3 4h15a3 3 0 0 1 0 6H7v2h11a3 3 0 0 1 0 6H3v-2h15a1 1 0 0 0 0-2H7a3 3 0 0 1 0-6h11a1 1 0 0 0 0-2H3z"/>',
  elimination:
    '<path d="M2 4h7v4h4v3h3v2h-3v3H9v4H2v-2h5v-4H2v-2h7v2h2V8H9V6H2z"/><rect x="16" y="10" width="6" height="4" rx="1"/>',
  double_elimination:
    '<path d="M2 3h6v3h3v3H8v3H2v-2h4V5H2z"/><path d="M2 14h6v3h3v3H8v3H2v-2h4v-5H2z"/><rect x="13" y="10" width="9" height="4" rx="1"/>',
  direct_playoffs:
    '<rect x="2" y="12" width="6" height="10" rx="1"/><rect x="9" y="6" width="6" height="16" rx="1"/><rect x="16" y="15" width="6" height="7" rx="1"/>',
  lord_have_mercy: '<path d="M3 18 2 7l5 4 5-7 5 7 5-4-1 11z"/><rect x="3" y="19" width="18" height="2.5" rx="1"/>',
  monster_dyp:
    '<circle cx="7" cy="7" r="3"/><circle cx="17" cy="7" r="3"/><circle cx="12" cy="12" r="3"/><path d="M2 21c0-3 2.5-5 5-5s5 2 5 5zM12 21c0-3 2.5-5 5-5s5 2 5 5z"/>',
  last_one_standing: '<path d="M12 21 3.5 12.5A5 5 0 0 1 12 5.6a5 5 0 0 1 8.5 6.9z"/>',
  whist:
    '<rect x="3" y="4" width="11" height="15" rx="2" transform="rotate(-12 8.5 11.5)"/><rect x="10" y="5" width="11" height="15" rx="2" transform="rotate(10 15.5 12.5)"/>',
};
for (const [mode, body] of Object.entries(MODE_ICONS)) write(`shared-assets/img/modes/${mode}.svg`, modeIcon(body));
write(
  `${CONFIGS}/petanque/img/modes/monster-dyp.svg`,
  modeIcon(
    '<circle cx="7" cy="9" r="4.5"/><circle cx="17" cy="9" r="4.5"/><circle cx="12" cy="17" r="4.5"/><circle cx="20" cy="19" r="2"/>',
  ),
);

// Built-in display attachments: the product logos as complete data URLs.
const dataUrl = (text) => `data:image/svg+xml;base64,${Buffer.from(text).toString('base64')}`;
write(
  'main-app/shell/display-config/default-attachments.ts',
  `// Written by shared-assets/scripts/draw-artwork.mjs: the product logos shown before any display configuration arrives.
import type { DisplayAttachment } from './model';

export const DEFAULT_ATTACHMENTS: Readonly<Record<string, DisplayAttachment>> = {
  'morvalen-logo-dark-bg.svg': {
    content_type: 'image/svg+xml',
    data: '${dataUrl(tableSoccerLogos['logo-dark_bg.svg'])}',
  },
  'morvalen-logo-light-bg.svg': {
    content_type: 'image/svg+xml',
    data: '${dataUrl(tableSoccerLogos['logo-light_bg.svg'])}',
  },
};
`,
);

// ---- raster artwork -------------------------------------------------------------

const hex = (color) => {
  const v = parseInt(color.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255, 255];
};

/** An RGBA canvas; shapes are painted with 4 x 4 supersampled coverage (or without smoothing, for two-colour images). */
class Canvas {
  constructor(width, height, background = [0, 0, 0, 0], smooth = true) {
    this.width = width;
    this.height = height;
    this.smooth = smooth;
    this.pixels = new Uint8Array(width * height * 4);
    for (let i = 0; i < width * height; i++) this.pixels.set(background, i * 4);
  }

  /** Paints every pixel whose samples fall inside `inside(x, y)` (coordinates in pixels). */
  paint(inside, color, [x0, y0, x1, y1] = [0, 0, this.width, this.height]) {
    const [r, g, b, a] = typeof color === 'string' ? hex(color) : color;
    const n = this.smooth ? 4 : 1;
    for (let y = Math.max(0, Math.floor(y0)); y < Math.min(this.height, Math.ceil(y1)); y++) {
      for (let x = Math.max(0, Math.floor(x0)); x < Math.min(this.width, Math.ceil(x1)); x++) {
        let hits = 0;
        for (let sy = 0; sy < n; sy++)
          for (let sx = 0; sx < n; sx++) if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) hits++;
        if (hits === 0) continue;
        const alpha = ((hits / (n * n)) * a) / 255;
        const i = (y * this.width + x) * 4;
        const dstA = this.pixels[i + 3] / 255;
        const outA = alpha + dstA * (1 - alpha);
        for (const [k, c] of [r, g, b].entries())
          this.pixels[i + k] = Math.round((c * alpha + this.pixels[i + k] * dstA * (1 - alpha)) / (outA || 1));
        this.pixels[i + 3] = Math.round(outA * 255);
      }
    }
  }

  roundRect(x, y, w, h, radius, color) {
    const inside = (px, py) => {
      if (px < x || px > x + w || py < y || py > y + h) return false;
      const cx = Math.min(Math.max(px, x + radius), x + w - radius);
      const cy = Math.min(Math.max(py, y + radius), y + h - radius);
      return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2;
    };
    this.paint(inside, color, [x, y, x + w, y + h]);
  }

  circle(cx, cy, r, color) {
    this.paint((px, py) => (px - cx) ** 2 + (py - cy) ** 2 <= r * r, color, [cx - r, cy - r, cx + r, cy + r]);
  }

  polygon(points, color) {
    const inside = (px, py) => {
      let odd = false;
      for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
        const [xi, yi] = points[i];
        const [xj, yj] = points[j];
        if (yi > py !== yj > py && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) odd = !odd;
      }
      return odd;
    };
    const xs = points.map((p) => p[0]);
    const ys = points.map((p) => p[1]);
    this.paint(inside, color, [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]);
  }

  /** A vertical gradient between two colours over the whole canvas. */
  verticalGradient(top, bottom) {
    const [a, b] = [hex(top), hex(bottom)];
    for (let y = 0; y < this.height; y++) {
      const t = y / Math.max(1, this.height - 1);
      const c = a.map((v, k) => Math.round(v + (b[k] - v) * t));
      for (let x = 0; x < this.width; x++) this.pixels.set(c, (y * this.width + x) * 4);
    }
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};

/** PNG, RGBA 8 bit, each row filtered with the "up" predictor. */
function encodePng(canvas) {
  const { width, height, pixels } = canvas;
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (stride + 1)] = 2;
    for (let x = 0; x < stride; x++) {
      const above = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      raw[y * (stride + 1) + 1 + x] = (pixels[y * stride + x] - above) & 255;
    }
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * Lossless WebP (VP8L) of an image with at most two colours: no transforms and
 * no colour cache; each channel gets a simple prefix code of one or two
 * symbols, so a pixel costs one bit per channel in which the colours differ.
 */
function encodeWebpTwoColours(canvas) {
  const { width, height, pixels } = canvas;
  const colours = [];
  for (let i = 0; i < pixels.length; i += 4) {
    const c = [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]];
    if (!colours.some((k) => k.every((v, j) => v === c[j]))) colours.push(c);
  }
  if (colours.length > 2) throw new Error('encodeWebpTwoColours: the image has more than two colours');
  const bits = [];
  const put = (value, count) => {
    for (let i = 0; i < count; i++) bits.push((value >> i) & 1);
  };
  put(0x2f, 8);
  put(width - 1, 14);
  put(height - 1, 14);
  put(colours.some((c) => c[3] !== 255) ? 1 : 0, 1);
  put(0, 3); // version
  put(0, 1); // no transform
  put(0, 1); // no colour cache
  put(0, 1); // no meta prefix codes
  // Channel order in the bit stream: green, red, blue, alpha; then distance.
  const CHANNELS = [1, 0, 2, 3];
  const symbols = CHANNELS.map((ch) => [...new Set(colours.map((c) => c[ch]))].sort((a, b) => a - b));
  const simpleCode = (list) => {
    put(1, 1); // simple code
    put(list.length - 1, 1);
    put(1, 1); // 8-bit symbols
    put(list[0], 8);
    if (list.length === 2) put(list[1], 8);
  };
  symbols.forEach(simpleCode);
  simpleCode([0]); // distance: never used
  for (let i = 0; i < pixels.length; i += 4) {
    CHANNELS.forEach((ch, k) => {
      if (symbols[k].length === 2) put(pixels[i + ch] === symbols[k][1] ? 1 : 0, 1);
    });
  }
  const data = Buffer.alloc(Math.ceil(bits.length / 8));
  bits.forEach((bit, i) => (data[i >> 3] |= bit << (i & 7)));
  const padded = data.length % 2 ? Buffer.concat([data, Buffer.alloc(1)]) : data;
  const header = Buffer.alloc(20);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(12 + padded.length, 4);
  header.write('WEBPVP8L', 8, 'ascii');
  header.writeUInt32LE(data.length, 16);
  return Buffer.concat([header, padded]);
}

/** The table-soccer mark on a canvas of `size` pixels. */
function drawTableSoccerMark(size, inset = 0.04) {
  const c = new Canvas(size, size);
  const s = size / 100;
  const pad = inset * 100;
  c.roundRect(pad * s, pad * s, (100 - 2 * pad) * s, (100 - 2 * pad) * s, 20 * s, '#8dbd6b');
  c.roundRect(14 * s, 32 * s, 72 * s, 6 * s, 3 * s, '#ffffff');
  c.roundRect(14 * s, 62 * s, 72 * s, 6 * s, 3 * s, '#ffffff');
  c.roundRect(26 * s, 24 * s, 10 * s, 22 * s, 4 * s, '#ffffff');
  c.roundRect(64 * s, 24 * s, 10 * s, 22 * s, 4 * s, '#ffffff');
  c.roundRect(45 * s, 54 * s, 10 * s, 22 * s, 4 * s, '#ffffff');
  c.circle(70 * s, 80 * s, 7 * s, '#e16f3d');
  return c;
}

function drawPetanqueMark(size) {
  const c = new Canvas(size, size);
  const s = size / 100;
  c.roundRect(4 * s, 4 * s, 92 * s, 92 * s, 20 * s, '#4657BB');
  c.circle(34 * s, 40 * s, 16 * s, '#ffffff');
  c.circle(66 * s, 40 * s, 16 * s, [255, 255, 255, 217]);
  c.circle(50 * s, 68 * s, 16 * s, [255, 255, 255, 178]);
  c.circle(76 * s, 76 * s, 7 * s, '#FE5C52');
  return c;
}

function drawShieldMark(size) {
  const c = new Canvas(size, size);
  const s = size / 100;
  const shieldPoints = [
    [50, 4],
    [92, 18],
    [92, 48],
    [80, 74],
    [50, 96],
    [20, 74],
    [8, 48],
    [8, 18],
  ];
  c.polygon(
    shieldPoints.map(([x, y]) => [x * s, y * s]),
    '#008f39',
  );
  // An "R" of bars: stem, bowl and leg.
  c.roundRect(34 * s, 28 * s, 9 * s, 46 * s, 2 * s, '#ffffff');
  c.roundRect(34 * s, 28 * s, 28 * s, 9 * s, 4 * s, '#ffffff');
  c.roundRect(34 * s, 47 * s, 28 * s, 9 * s, 4 * s, '#ffffff');
  c.roundRect(56 * s, 28 * s, 9 * s, 28 * s, 4 * s, '#ffffff');
  c.polygon(
    [
      [48, 52],
      [58, 52],
      [68, 74],
      [58, 74],
    ].map(([x, y]) => [x * s, y * s]),
    '#ffffff',
  );
  return c;
}

const png = (path, canvas) => write(path, encodePng(canvas));

// Favicons and touch icons of the three full editions.
png(`${CONFIGS}/table_soccer/img/favicon/favicon.png`, drawTableSoccerMark(64));
png(`${CONFIGS}/table_soccer/img/favicon/apple-touch-icon.png`, drawTableSoccerMark(180));
png(`${CONFIGS}/petanque/img/favicon/favicon-32x32.png`, drawPetanqueMark(32));
png(`${CONFIGS}/petanque/img/favicon/apple-touch-icon.png`, drawPetanqueMark(180));
png(`${CONFIGS}/ravk/img/favicon/RAVK_DE_logo-fav_96px.png`, drawShieldMark(96));
png(`${CONFIGS}/ravk/img/favicon/apple-touch-icon.png`, drawShieldMark(180));

// Installable-application icons: the mark with room around it for masking.
for (const size of [72, 96, 128, 144, 152, 192, 384, 512]) {
  png(`main-app/public/icons/icon-${size}x${size}.png`, drawTableSoccerMark(size, 0.12));
}

// Partner logos (raster).
{
  const velkor = new Canvas(300, 100);
  velkor.polygon(
    [
      [10, 20],
      [40, 20],
      [60, 70],
      [80, 20],
      [110, 20],
      [75, 90],
      [45, 90],
    ],
    '#1565c0',
  );
  for (let i = 0; i < 5; i++) velkor.roundRect(130 + i * 32, 30, 24, 40, 6, i % 2 ? '#1565c0' : '#0d47a1');
  png(`${external}/velkor-logo.png`, velkor);

  const drumet = new Canvas(300, 100);
  drumet.circle(50, 50, 40, '#d84315');
  drumet.circle(50, 50, 24, '#ffffff');
  drumet.circle(50, 50, 10, '#d84315');
  for (let i = 0; i < 4; i++) drumet.roundRect(110 + i * 46, 35, 36, 30, 8, '#d84315');
  png(`${external}/drumet-logo.png`, drumet);

  const gastrel = new Canvas(300, 100);
  gastrel.circle(40, 50, 30, '#2e7d32');
  gastrel.circle(84, 50, 30, '#43a047');
  gastrel.circle(128, 50, 30, '#66bb6a');
  gastrel.roundRect(170, 40, 120, 20, 10, '#2e7d32');
  png(`${external}/gastrel-logo.png`, gastrel);

  // Two colours only, drawn without smoothing: the WebP writer takes two-colour images.
  const mirandol = new Canvas(300, 100, [255, 255, 255, 0], false);
  mirandol.polygon(
    [
      [10, 90],
      [50, 10],
      [90, 90],
    ],
    '#ad1457',
  );
  mirandol.polygon(
    [
      [70, 90],
      [110, 30],
      [150, 90],
    ],
    '#ad1457',
  );
  mirandol.roundRect(170, 42, 120, 16, 8, '#ad1457');
  write(`${external}/mirandol-logo.webp`, encodeWebpTwoColours(mirandol));
}

// Venue pictures of the display-only editions.
{
  const qvr = new Canvas(600, 300);
  qvr.circle(150, 150, 120, '#9FBD24');
  qvr.circle(150, 150, 70, '#1a1b1b');
  qvr.polygon(
    [
      [200, 200],
      [260, 200],
      [300, 280],
      [240, 280],
    ],
    '#9FBD24',
  );
  qvr.roundRect(320, 90, 60, 120, 12, '#9FBD24');
  qvr.roundRect(400, 90, 60, 120, 12, '#e16f3d');
  qvr.roundRect(480, 90, 60, 120, 12, '#9FBD24');
  png(`${CONFIGS}/qvr/img/qvr-logo.png`, qvr);

  const quintelLogo = new Canvas(400, 160);
  quintelLogo.roundRect(10, 20, 120, 120, 28, '#0070f2');
  quintelLogo.circle(70, 80, 34, '#ffffff');
  quintelLogo.circle(70, 80, 18, '#0070f2');
  for (let i = 0; i < 4; i++) quintelLogo.roundRect(150 + i * 60, 55, 44, 50, 10, i % 2 ? '#5aa4ff' : '#0070f2');
  png(`${CONFIGS}/quintel/img/logo-quintel-auf-hell.png`, quintelLogo);

  const headline = new Canvas(1600, 200);
  headline.roundRect(0, 40, 1600, 120, 60, '#0070f2');
  for (let i = 0; i < 12; i++) headline.roundRect(120 + i * 115, 80, 80, 40, 20, '#ffffff');
  png(`${CONFIGS}/quintel/img/headline.png`, headline);

  const background = new Canvas(960, 540);
  background.verticalGradient('#eaf3ff', '#b9d6ff');
  png(`${CONFIGS}/quintel/img/backround.png`, background);

  const checkInBackground = new Canvas(960, 540);
  checkInBackground.verticalGradient('#f5f9ff', '#d4e6ff');
  checkInBackground.polygon(
    [
      [0, 540],
      [960, 380],
      [960, 540],
    ],
    [0, 112, 242, 40],
  );
  png(`${CONFIGS}/quintel/img/bg-check-in.png`, checkInBackground);
}

// The theme choices of the preferences page: a small page in the light, the dark and, split
// down the middle, both looks (two colours each, for the WebP writer).
{
  const LIGHT = '#ffffff';
  const DARK = '#202124';
  /** The page drawn between x0 and x1 in `ink` on `paper`. */
  const page = (c, x0, x1, paper, ink) => {
    c.paint(() => true, paper, [x0, 0, x1, 100]);
    const inside = (x, w) => Math.max(x0, x) < Math.min(x1, x + w);
    const rect = (x, y, w, h) => {
      if (!inside(x, w)) return;
      const left = Math.max(x0, x);
      c.roundRect(left, y, Math.min(x1, x + w) - left, h, 0, ink);
    };
    rect(0, 0, 18, 100); // sidebar
    rect(24, 8, 80, 8); // headline
    rect(24, 22, 130, 2); // header line
    for (let i = 0; i < 5; i++) rect(24, 32 + i * 12, i % 2 ? 90 : 120, 6);
    rect(120, 86, 34, 8); // button
  };
  const theme = (name, draw) => {
    const c = new Canvas(160, 100, hex(LIGHT), false);
    draw(c);
    write(`main-app/public/img/mv-theme-${name}.webp`, encodeWebpTwoColours(c));
  };
  theme('light', (c) => page(c, 0, 160, LIGHT, DARK));
  theme('dark', (c) => page(c, 0, 160, DARK, LIGHT));
  theme('system', (c) => {
    page(c, 0, 80, LIGHT, DARK);
    page(c, 80, 160, DARK, LIGHT);
  });
}
