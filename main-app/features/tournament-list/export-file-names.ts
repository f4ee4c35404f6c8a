// File names of the tournament exports saved from the list.

/** Every character outside A-Z, a-z and 0-9 becomes "_", one for one. */
export function sanitizeFileName(name: string): string {
  // Code points, so that a character outside the basic plane is one "_" too.
  return Array.from(name, (c) => (/^[A-Za-z0-9]$/.test(c) ? c : '_')).join('');
}

export function publicExportFileName(name: string): string {
  return sanitizeFileName(name) + '_export.json';
}

export function dumpFileName(name: string): string {
  return sanitizeFileName(name) + '_database-dump.json';
}

/** The date in local time as year-month-day without leading zeros, a blank, the name and "_export.zip". */
export function sportXmlZipName(meta: { name?: string; startTime?: string; createdAt?: string }): string {
  const date = new Date(meta.startTime || meta.createdAt || '');
  const day = Number.isNaN(date.getTime()) ? '' : `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
  return `${day} ${sanitizeFileName(meta.name ?? '')}_export.zip`;
}
