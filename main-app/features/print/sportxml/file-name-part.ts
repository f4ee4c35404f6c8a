/** A user text as part of a file name: every character outside A-Z, a-z and 0-9 becomes "_". */
export function fileNamePart(text: string): string {
  return text.replace(/[^A-Za-z0-9]/g, '_');
}
