import { NgComponentOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, ErrorHandler, inject, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';
import { openDisplayWindow, saveFile, DisplayConfigService, type ZelDisplayConfig } from '../../../shell';
import { ZelButton, ZelIconButton } from '../../../ui-kit';
import { DisplayConfigSource, ProDisplayService } from '../protocol/pro-display.service';
import { DisplaysPagePort } from './displays-page-port';
import { SimpleDisplayManagerComponent } from './simple-display-manager.component';

/** Largest configuration file read, bytes (images travel inside it). */
export const DISPLAY_CONFIG_MAX_BYTES = 50 * 1024 * 1024;

/**
 * An uploaded configuration, checked: without `_id` it gets the shipped files' id (the
 * standalone editor writes none), then the configuration, its screens and its themes are checked.
 */
export function readUploadedDisplayConfig(text: string, validator: DisplayConfigService): ZelDisplayConfig {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) && !('_id' in parsed))
    (parsed as Record<string, unknown>)['_id'] = 'zel-display-config';
  validator.validateConfig(parsed);
  const config = parsed as ZelDisplayConfig;
  if (!Array.isArray(config.screens)) throw new Error('Invalid display configuration: "screens" is not a list');
  if (!Array.isArray(config.themes)) throw new Error('Invalid display configuration: "themes" is not a list');
  if (typeof config._attachments !== 'object' || config._attachments === null || Array.isArray(config._attachments))
    throw new Error('Invalid display configuration: "_attachments" is not an object');
  for (const screen of config.screens) validator.validateScreen(screen);
  for (const theme of config.themes) validator.validateTheme(theme);
  return config;
}

/** "display-config-" + the time in ISO 8601 + ".json". */
export function displayConfigFileName(now = new Date()): string {
  return 'display-config-' + now.toISOString() + '.json';
}

/** The tournament's page for the venue screens. */
@Component({
  selector: 'app-manage-displays',
  imports: [NgComponentOutlet, TranslatePipe, ZelButton, ZelIconButton, SimpleDisplayManagerComponent],
  host: {
    class: 'app-manage-displays',
    '(window:keydown)': 'altHeld.set($event.altKey)',
    '(window:keyup)': 'altHeld.set($event.altKey)',
    '(window:blur)': 'altHeld.set(false)',
  },
  template: `
    <header class="page-header">
      <h1>{{ 'DISPLAY-HEADER-SCREENS' | translate }}</h1>
      <div class="actions">
        @if (altHeld()) {
          <zel-icon-button icon="upload" data-testid="display-config-upload" (click)="file.click()" />
          <zel-icon-button icon="download" data-testid="display-config-download" (click)="download()" />
        }
        <input #file type="file" accept=".json" hidden data-testid="display-config-file" (change)="upload(file)" />
        <zel-button
          data-testid="open-display"
          icon="open_in_new"
          appearance="primary"
          color="primary"
          [label]="'DISPLAY-BTN_LABEL-OPEN_DISPLAY'"
          (click)="openDisplay()"
        />
        @if (menu) {
          <ng-container *ngComponentOutlet="menu" />
        }
      </div>
    </header>
    <app-simple-display-manager />
  `,
  styles: `
    :host {
      display: block;
      padding: 24px;
      overflow: auto;
      height: 100%;
      box-sizing: border-box;
    }
    .page-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 16px;
      margin-bottom: 24px;
    }
    .page-header h1 {
      margin: 0;
      font-size: 24px;
    }
    .actions {
      display: flex;
      align-items: center;
      gap: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ManageDisplaysComponent {
  private readonly logger = AppLogger.get('ManageDisplaysComponent');
  private readonly displays = inject(ProDisplayService);
  private readonly configs = inject(DisplayConfigSource);
  private readonly validator = inject(DisplayConfigService);
  private readonly errors = inject(ErrorHandler);
  protected readonly menu = inject(DisplaysPagePort).overflowMenu;
  protected readonly altHeld = signal(false);

  protected openDisplay(): void {
    this.logger.info('openDisplay');
    void openDisplayWindow().catch((error) => this.errors.handleError(error));
  }

  /** Reads, checks, stores and sends the chosen configuration file; errors go to the global handler. */
  async upload(input: HTMLInputElement): Promise<void> {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    try {
      if (file.size > DISPLAY_CONFIG_MAX_BYTES) throw new Error('The display configuration file is too large');
      const config = readUploadedDisplayConfig(await file.text(), this.validator);
      await this.configs.saveDisplayConfig(config);
      this.displays.sendMainConfig(null);
    } catch (error) {
      this.errors.handleError(error);
    }
  }

  /** Saves the edition's shipped configuration as a file. */
  async download(): Promise<void> {
    try {
      const text = JSON.stringify(this.validator.getDisplayConfig(), null, 2);
      await saveFile(new Blob([text], { type: 'text/plain' }), displayConfigFileName());
    } catch (error) {
      this.errors.handleError(error);
    }
  }
}
