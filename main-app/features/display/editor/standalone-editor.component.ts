import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { AppLogger, type TournamentSnapshot } from '@zel/engine';
import {
  DisplayConfigService,
  MediaLibraryService,
  ScreenConfigService,
  ThemeConfigService,
  type DisplayAttachment,
  type DisplayTheme,
  type ScreenConfig,
} from '../../../shell';
import { ZelButton } from '../../../ui-kit';
import { DisplayTournamentService } from '../app/display-tournament.service';
import type { EditorSaveEvent } from './editor-events';
import { LoadConfigDialogComponent } from './load-config-dialog.component';
import SAMPLE_TOURNAMENT from './sample-tournament.json';
import { SaveConfigDialogComponent } from './save-config-dialog.component';
import { ScreenEditorComponent } from './screen-editor.component';

/** The tournament the standalone editor previews with. */
export const SAMPLE_TOURNAMENT_SNAPSHOT = SAMPLE_TOURNAMENT as unknown as TournamentSnapshot;

/** The standalone editor's output: `_id` only when the loaded file had one, then the lists. */
export function configOutput(
  loadedId: string | undefined,
  screens: ScreenConfig[],
  themes: DisplayTheme[],
  attachments: Record<string, DisplayAttachment>,
): string {
  const output: Record<string, unknown> = {};
  if (loadedId !== undefined) output['_id'] = loadedId;
  output['screens'] = screens;
  output['themes'] = themes;
  output['_attachments'] = attachments;
  return JSON.stringify(output, null, 2);
}

/** The records of a list that pass the check; the others are left out with a warning. */
function validRecords<T>(
  list: unknown,
  check: (record: unknown) => void,
  what: string,
  log: ReturnType<typeof AppLogger.get>,
): T[] {
  if (!Array.isArray(list)) return [];
  return list.filter((record) => {
    try {
      check(record);
      return true;
    } catch (error) {
      log.warn(`Left out a ${what} of the loaded file: ${error instanceof Error ? error.message : error}`);
      return false;
    }
  }) as T[];
}

/** Edits a display configuration as JSON text, previewed with a sample tournament, without any connection. */
@Component({
  selector: 'display-app-standalone-editor',
  imports: [ScreenEditorComponent, ZelButton],
  host: { class: 'display-app-standalone-editor' },
  template: `
    <div class="top">
      <zel-button data-testid="load-config" label="load config" icon="upload_file" (click)="openLoad()" />
    </div>
    <display-app-screen-editor
      [screens]="screens()"
      [themes]="themes()"
      [attachments]="attachments()"
      (saveScreens)="onSave($event)"
      (resetTheme)="onResetTheme($event)"
      (themeChanged)="onThemeChanged($event)"
    />
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 8px;
      height: 100vh;
      box-sizing: border-box;
      padding: 12px 16px;
      overflow: auto;
    }
    display-app-screen-editor {
      flex: 1;
      min-height: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StandaloneEditorComponent {
  private readonly logger = AppLogger.get('StandaloneEditorComponent');
  private readonly dialog = inject(MatDialog);
  private readonly configs = inject(DisplayConfigService);
  private readonly screenStore = inject(ScreenConfigService);
  private readonly themeStore = inject(ThemeConfigService);
  private readonly media = inject(MediaLibraryService);
  private readonly mirror = inject(DisplayTournamentService);

  readonly screens = signal<ScreenConfig[]>([]);
  readonly themes = signal<DisplayTheme[]>([]);
  readonly attachments = signal<Record<string, DisplayAttachment>>({});
  /** The `_id` of the loaded file, for the output. */
  private loadedId: string | undefined;

  constructor() {
    const shipped = structuredClone(this.configs.getDisplayConfig());
    this.screens.set(shipped.screens);
    this.themes.set(shipped.themes);
    this.attachments.set(shipped._attachments ?? {});
    this.media.init(shipped._attachments ?? {});
    if (!this.mirror.tournamentId) this.mirror.loadDump(SAMPLE_TOURNAMENT_SNAPSHOT);
    this.themeStore.loadExternalThemes(shipped.themes);
    this.screenStore.loadExternalScreens(shipped.screens);
  }

  openLoad(): void {
    this.dialog
      .open(LoadConfigDialogComponent, { width: '720px', maxWidth: '90vw' })
      .afterClosed()
      .subscribe((config: Record<string, unknown> | undefined) => {
        if (config) this.load(config);
      });
  }

  /** Takes a loaded file: its valid screens and themes (an empty list keeps the current one), its images. */
  load(config: Record<string, unknown>): void {
    const screens = validRecords<ScreenConfig>(
      config['screens'],
      (s) => this.configs.validateScreen(s),
      'screen',
      this.logger,
    );
    const themes = validRecords<DisplayTheme>(
      config['themes'],
      (t) => this.configs.validateTheme(t),
      'theme',
      this.logger,
    );
    const raw = config['_attachments'];
    const attachments =
      raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, DisplayAttachment>) : {};
    if (screens.length) {
      this.screens.set(screens);
      this.screenStore.loadExternalScreens(screens);
    }
    if (themes.length) {
      this.themes.set(themes);
      this.themeStore.loadExternalThemes(themes);
    }
    this.media.init(attachments);
    this.attachments.set(this.media.getAttachments()());
    const id = config['_id'];
    if (typeof id === 'string') this.loadedId = id;
  }

  onSave(event: EditorSaveEvent): void {
    if (event.screens.length) {
      this.screens.set(event.screens);
      this.screenStore.loadExternalScreens(event.screens);
    }
    this.themes.set(event.themes);
    this.themeStore.loadExternalThemes(event.themes);
    if (event.source === 'theme') return;
    this.dialog.open(SaveConfigDialogComponent, { data: this.output(), width: '720px', maxWidth: '90vw' });
  }

  /** The JSON text of the current screens, themes and images. */
  output(): string {
    return configOutput(this.loadedId, this.screens(), this.themes(), this.media.getAttachments()());
  }

  onResetTheme(themeId: string): void {
    this.themeStore.resetThemes(themeId);
    this.themes.set(this.themeStore.listThemes());
  }

  onThemeChanged(themeId: string): void {
    this.themeStore.applyTheme(themeId);
  }
}
