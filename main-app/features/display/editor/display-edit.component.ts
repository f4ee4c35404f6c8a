import { ChangeDetectionStrategy, Component, DestroyRef, OnInit, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';

import { AppLogger } from '@zel/engine';
import { MediaLibraryService, ScreenConfigService, ThemeConfigService, type ZelDisplayConfig } from '../../../shell';
import { BroadcastChannelAdapter } from '../app/broadcast-channel.adapter';
import { SyncApiService } from '../app/sync-api.service';
import type { EditorSaveEvent, ScreenSavedEvent } from './editor-events';
import { SaveScreenDialogComponent, type SaveScreenResult } from './save-screen-dialog.component';
import { ScreenEditorComponent } from './screen-editor.component';

/** The id of the configuration the editor sends to the tournament page. */
export const EDITOR_CONFIG_ID = 'display-config';

/**
 * Edits the live display configuration beside a running tournament: the tournament page sends
 * the configuration and the tournament, every save goes back to it, and it passes the change on
 * to every display.
 */
@Component({
  selector: 'display-app-edit',
  imports: [ScreenEditorComponent],
  host: { class: 'display-app-edit' },
  template: `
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
      display: block;
      height: 100vh;
      box-sizing: border-box;
      padding: 12px 16px;
      overflow: auto;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayEditComponent implements OnInit {
  private readonly logger = AppLogger.get('DisplayEditComponent');
  private readonly dialog = inject(MatDialog);
  private readonly sync = inject(SyncApiService);
  private readonly source = inject(BroadcastChannelAdapter);
  private readonly screenStore = inject(ScreenConfigService);
  private readonly themeStore = inject(ThemeConfigService);
  private readonly media = inject(MediaLibraryService);

  protected readonly screens = toSignal(this.screenStore.screens$, { initialValue: [] });
  protected readonly themes = toSignal(this.themeStore.themes$, { initialValue: [] });
  protected readonly attachments = this.media.getAttachments();

  constructor() {
    const bye = () => this.sync.destroy();
    window.addEventListener('pagehide', bye);
    inject(DestroyRef).onDestroy(() => {
      window.removeEventListener('pagehide', bye);
      this.sync.destroy();
    });
  }

  ngOnInit(): void {
    this.sync.passiveInit(this.source);
  }

  onSave(event: EditorSaveEvent): void {
    if (event.source === 'theme') {
      this.saveTheme(event.themes, event.currentThemeId);
      return;
    }
    this.saveScreen(event);
  }

  private saveScreen(event: ScreenSavedEvent): void {
    const screen = event.screens.find((s) => s._id === event.currentScreenId);
    if (!screen) {
      this.logger.error('Could not find screen with id in ScreenSavedEvent', event.currentScreenId);
      return;
    }
    this.dialog
      .open(SaveScreenDialogComponent, { data: screen, width: '480px', maxWidth: '90vw' })
      .afterClosed()
      .subscribe((result: SaveScreenResult | undefined) => {
        if (!result) return;
        if (result.action === 'override') this.screenStore.saveScreen(screen);
        else this.screenStore.addScreen({ ...screen, name: result.name });
        this.publish();
        this.saveTheme(event.themes, event.currentThemeId);
      });
  }

  private saveTheme(themes: EditorSaveEvent['themes'], themeId: string): void {
    const theme = themes.find((t) => t._id === themeId);
    if (!theme) {
      this.logger.error('Could not find theme with id in ThemeSavedEvent', themeId);
      return;
    }
    this.themeStore.saveTheme(theme, true);
    this.publish();
  }

  /** Every theme back to the shipped ones; the reset one applied; everything published. */
  onResetTheme(themeId: string): void {
    this.themeStore.resetThemes(themeId);
    try {
      this.themeStore.saveTheme(this.themeStore.getTheme(themeId), true);
    } catch (error) {
      this.logger.warn('The reset theme is not among the shipped ones', themeId, error);
    }
    this.publish();
  }

  onThemeChanged(themeId: string): void {
    this.themeStore.applyTheme(themeId);
  }

  /** Sends the stores' configuration to the tournament page. */
  private publish(): void {
    const config: ZelDisplayConfig = {
      _id: EDITOR_CONFIG_ID,
      screens: this.screenStore.listScreens(),
      themes: this.themeStore.listThemes(),
      _attachments: this.media.getAttachments()(),
    };
    this.sync.updateDisplayConfig(config);
  }
}
