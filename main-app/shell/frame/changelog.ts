// The changelog the online service publishes, and the rules of its dialog.
import { Injectable, inject } from '@angular/core';

import { LOCAL_STORAGE } from '../../storage';
import { AppConfigService } from '../config/app-config.service';

export interface ChangelogImage {
  src: string;
  alt?: string;
}

export interface ChangelogItem {
  /** Markdown, shown as written. */
  descriptionMarkdown?: string;
  /** Plain text, shown when there is no markdown. */
  internalSummary?: string;
}

export interface ChangelogVersion {
  name: string;
  date: string;
  images?: ChangelogImage[];
  infos?: string;
  newFeatures?: ChangelogItem[];
  improvements?: ChangelogItem[];
  bugs?: ChangelogItem[];
}

export interface ChangelogSection {
  key: 'newFeatures' | 'improvements' | 'bugs';
  icon: string;
  /** A translation key. */
  title: string;
  items: ChangelogItem[];
}

const SECTIONS: readonly Omit<ChangelogSection, 'items'>[] = [
  { key: 'newFeatures', icon: 'star_border', title: 'TOURNAMENT_LIST-CHANGELOG_NEW' },
  { key: 'improvements', icon: 'keyboard_double_arrow_up', title: 'TOURNAMENT_LIST-CHANGELOG_IMPROVEMENTS' },
  { key: 'bugs', icon: 'bug_report', title: 'TOURNAMENT_LIST-CHANGELOG_BUGS' },
];

/** The service's answer as a changelog: a list keeps its order, anything else gives an empty list. */
export function toChangelog(answer: unknown): ChangelogVersion[] {
  if (!Array.isArray(answer)) return [];
  return answer.filter((v): v is ChangelogVersion => !!v && typeof v === 'object');
}

/** The sections of a version that have items, in their order. */
export function changelogSections(version: ChangelogVersion): ChangelogSection[] {
  return SECTIONS.flatMap((section) => {
    const items = version[section.key];
    return Array.isArray(items) && items.length ? [{ ...section, items }] : [];
  });
}

const hasImages = (version: ChangelogVersion | undefined) => !!version?.images?.length;

/**
 * The version whose pictures the left column shows once the header of version `visible` comes
 * into view: the nearest one at or above it with pictures; without one, the current left version
 * stays, and while none is set, the first version with pictures.
 */
export function leftVersionIndex(
  versions: readonly ChangelogVersion[],
  visible: number,
  current: number | undefined,
): number | undefined {
  for (let i = Math.min(visible, versions.length - 1); i >= 0; i--) {
    if (hasImages(versions[i])) return i;
  }
  if (current !== undefined) return current;
  const first = versions.findIndex((v) => hasImages(v));
  return first < 0 ? undefined : first;
}

/** The carousel position for a move to `index`: before the first wraps to the last, past the last to the start. */
export function carouselIndex(index: number, count: number): number {
  if (count <= 0) return 0;
  if (index < 0) return count - 1;
  return index % count;
}

/** Local storage key of the application version whose changelog the user last opened. */
export const CHANGELOG_SEEN_KEY = 'changelogSeen';

/** Whether this application version's changelog is still unread. */
@Injectable({ providedIn: 'root' })
export class ChangelogSeenService {
  private readonly config = inject(AppConfigService);
  private readonly storage = inject(LOCAL_STORAGE);

  /** True while the stored version is missing or differs from the running one. */
  isNewChangelog(): boolean {
    return this.storage.getItem(CHANGELOG_SEEN_KEY) !== this.config.getAppVersion();
  }

  /** Records that the running version's changelog was opened. */
  markChangelogSeen(): void {
    try {
      this.storage.setItem(CHANGELOG_SEEN_KEY, this.config.getAppVersion());
    } catch {
      // Storage full or blocked: the mark shows again next time.
    }
  }
}
