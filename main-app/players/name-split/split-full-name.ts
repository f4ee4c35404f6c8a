export interface SplitName {
  firstName: string;
  lastName: string;
}

// Name particles that belong to the last name, in the order they are tried
// ("da" and "del" appear twice; the first occurrence decides).
const PARTICLES = [
  'van de',
  'van den',
  'van der',
  'van het',
  'van',
  'von der',
  'von dem',
  'von',
  'de la',
  'de',
  'du',
  'des',
  'le',
  'la',
  'de los',
  'de las',
  'del',
  'da',
  'do',
  'dos',
  'das',
  'della',
  'delle',
  'dello',
  'degli',
  'del',
  'di',
  'da',
  "d'",
  'al-',
  'el-',
  'al',
  'el',
  'mac',
  'mc',
  "o'",
];

/** Splits a full name into first and last name, keeping particles such as "van der" with the last name. */
export function splitFullName(text: string): SplitName {
  const name = text.replace(/\s+/g, ' ').trim();
  if (name === '') return { firstName: '', lastName: '' };
  const comma = name.indexOf(',');
  if (comma >= 0) {
    return { lastName: name.slice(0, comma).trim(), firstName: name.slice(comma + 1).trim() };
  }
  const lower = name.toLowerCase();
  const words = name.split(' ');
  for (const particle of PARTICLES) {
    const inner = lower.indexOf(` ${particle} `);
    if (inner >= 0) return { firstName: name.slice(0, inner), lastName: name.slice(inner + 1) };
    if (words.length >= 2) {
      const rest = lower.slice(words[0].length + 1);
      if (rest.startsWith(`${particle} `) || rest === particle) {
        return { firstName: words[0], lastName: name.slice(words[0].length + 1) };
      }
    }
  }
  if (words.length === 1) return { firstName: '', lastName: name };
  return { firstName: words.slice(0, -1).join(' '), lastName: words[words.length - 1] };
}
