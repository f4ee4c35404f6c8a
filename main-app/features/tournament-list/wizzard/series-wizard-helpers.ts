// Rules of the challenger series that need no form: entry limits, discipline names and the
// mapping between the wizard's choices and the discipline records.

export type RavkGender = 'open' | 'women' | 'men' | 'mixed';
export type RavkCategory = '-' | 'junior' | 'senior' | 'wheelchair';
export type RavkEntryType = 'byp' | 'single';
export type GameRules = 'normal' | 'classic';

export const RAVK_SERIES_FORMAT = 'ravk-challenger';

/** The entry limit per discipline for a number of disciplines and courts. */
export function calculateMaxNumEntries(numDisciplines: number, numCourts: number): number {
  if (numDisciplines >= 2) return Math.min(32, 4 * numCourts);
  return numCourts < 9 ? 6 * numCourts : Math.round(5.5 * numCourts);
}

const GENDER_PARTS: Record<string, [string, string]> = {
  open: ['Offenes', 'O'],
  men: ['Herren', 'H'],
  women: ['Damen', 'D'],
};

const CATEGORY_PARTS: Record<string, [string, string]> = {
  junior: ['Junioren', 'J'],
  senior: ['Senioren', 'S'],
  wheelchair: ['Rollstuhl', 'R'],
};

const join = (head: string, word: string) => (head ? `${head} ${word}` : word);

/** The discipline's name and short name from gender, category and entry type. */
export function generateDisciplineName(
  gender: string,
  category: string,
  entryType: string,
): { name: string; shortName: string } {
  let [name, shortName] = GENDER_PARTS[gender] ?? ['', ''];
  const categoryPart = CATEGORY_PARTS[category];
  if (categoryPart) {
    name = join(name, categoryPart[0]);
    shortName += categoryPart[1];
  }
  if (gender === 'mixed') {
    name = join(name, 'Mixed');
    shortName = shortName ? shortName + 'M' : 'MIX';
  } else if (entryType === 'byp') {
    name = join(name, 'Doppel');
    shortName += 'D';
  } else {
    name = join(name, 'Einzel');
    shortName += 'E';
  }
  return { name, shortName };
}

export interface RavkDisciplineFields {
  rules: 'normal' | 'classic';
  playerCategoryRestriction: string[];
  requiredPlayerCategories: string[];
  entryType: string;
}

/** The discipline record's fields for the wizard's choices; a mixed discipline is always doubles. */
export function extractValuesFromForm(
  category: string,
  entryType: string,
  gender: string,
  gameRules: string,
): RavkDisciplineFields {
  const playerCategoryRestriction: string[] = [];
  if (gender === 'men') playerCategoryRestriction.push('men');
  if (gender === 'women') playerCategoryRestriction.push('women');
  if (category === 'junior' || category === 'senior' || category === 'wheelchair')
    playerCategoryRestriction.push(category);
  const mixed = gender === 'mixed';
  return {
    rules: gameRules === 'classic' ? 'classic' : 'normal',
    playerCategoryRestriction,
    requiredPlayerCategories: mixed ? ['men', 'women'] : [],
    entryType: mixed ? 'byp' : entryType,
  };
}

export interface RavkDisciplineChoices {
  division: RavkCategory;
  entryType: RavkEntryType;
  gender: RavkGender;
  gameRules: GameRules;
}

/** The wizard's choices read back from a stored discipline. */
export function extractValuesFromDiscipline(discipline: {
  playerCategoryRestriction?: string[];
  requiredPlayerCategories?: string[];
  rules?: string;
  entryType?: string;
}): RavkDisciplineChoices {
  const restriction = discipline.playerCategoryRestriction ?? [];
  const required = discipline.requiredPlayerCategories ?? [];
  let gender: RavkGender = 'open';
  if (restriction.includes('men') && !restriction.includes('women')) gender = 'men';
  else if (restriction.includes('women') && !restriction.includes('men')) gender = 'women';
  let division: RavkCategory = '-';
  if (restriction.includes('junior')) division = 'junior';
  else if (restriction.includes('senior')) division = 'senior';
  else if (restriction.includes('wheelchair')) division = 'wheelchair';
  const gameRules: GameRules = discipline.rules === 'classic' ? 'classic' : 'normal';
  let entryType: RavkEntryType;
  if (required.includes('men') && required.includes('women')) {
    gender = 'mixed';
    entryType = 'byp';
  } else {
    entryType = discipline.entryType === 'single' ? 'single' : 'byp';
  }
  return { division, entryType, gender, gameRules };
}

export function convertRAVKTypeToEntryType(type: string): RavkEntryType {
  return type === 'single' ? 'single' : 'byp';
}
