import tinycolor from 'tinycolor2';

/** The fourteen shades of a tonal palette, in this order. */
export const PALETTE_SHADES = [
  '50',
  '100',
  '200',
  '300',
  '400',
  '500',
  '600',
  '700',
  '800',
  '900',
  'A100',
  'A200',
  'A400',
  'A700',
] as const;

export type PaletteShade = (typeof PALETTE_SHADES)[number];

export interface PaletteEntry {
  shade: PaletteShade;
  /** "#rrggbb". */
  hex: string;
  /** Text colour on the shade. */
  contrast: 'black' | 'white';
}

export type Rgb = readonly [number, number, number];

const HEX3 = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i;
const HEX6 = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** "#" and three hex digits (each doubled) or six; anything else is black. */
export function parseHexColor(color: string): Rgb {
  const short = HEX3.exec(color);
  if (short) return [short[1], short[2], short[3]].map((d) => parseInt(d + d, 16)) as unknown as Rgb;
  const long = HEX6.exec(color);
  if (long) return [long[1], long[2], long[3]].map((d) => parseInt(d, 16)) as unknown as Rgb;
  return [0, 0, 0];
}

/** The three numbers joined by a comma and a blank, as the "-rgb" tokens take them. */
export function rgbText(color: string): string {
  return parseHexColor(color).join(', ');
}

/** "black" when the brightness (299 r + 587 g + 114 b) / 1000 is at least 200, else "white". */
export function contrastText([r, g, b]: Rgb): 'black' | 'white' {
  return (299 * r + 587 * g + 114 * b) / 1000 >= 200 ? 'black' : 'white';
}

const SHADE_STEPS: Record<PaletteShade, (c: tinycolor.Instance) => tinycolor.Instance> = {
  '50': (c) => c.lighten(52),
  '100': (c) => c.lighten(37),
  '200': (c) => c.lighten(26),
  '300': (c) => c.lighten(12),
  '400': (c) => c.lighten(6),
  '500': (c) => c,
  '600': (c) => c.darken(6),
  '700': (c) => c.darken(12),
  '800': (c) => c.darken(18),
  '900': (c) => c.darken(24),
  A100: (c) => c.lighten(50).saturate(30),
  A200: (c) => c.lighten(30).saturate(30),
  A400: (c) => c.lighten(10).saturate(15),
  A700: (c) => c.lighten(5).saturate(5),
};

/** The palette of one colour (parsed as `parseHexColor` does), with the text colour of each shade. */
export function buildPalette(color: string): PaletteEntry[] {
  const [r, g, b] = parseHexColor(color);
  return PALETTE_SHADES.map((shade) => {
    const hex = SHADE_STEPS[shade](tinycolor({ r, g, b })).toHexString();
    return { shade, hex, contrast: contrastText(parseHexColor(hex)) };
  });
}
