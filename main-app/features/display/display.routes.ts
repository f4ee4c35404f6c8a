import type { Routes } from '@angular/router';

import { TournamentServiceBase } from '../../storage';
import { provideEntryNameTemplate } from '../../ui-kit';
import { EntryNameService } from '../../players';
import { BroadcastChannelAdapter } from './app/broadcast-channel.adapter';
import { DisplayEntryNameTemplate } from './app/display-entry-name.component';
import { DisplayMainComponent } from './app/display-main.component';
import { DisplayTournamentService } from './app/display-tournament.service';
import { SyncApiService } from './app/sync-api.service';
import { MatchLabelSource } from './widgets/match-labels';

/**
 * The display windows' pages. Everything below reads the window's mirror as the open tournament
 * and draws entry names without the organiser's menus.
 */
export const SCREEN_ROUTES: Routes = [
  {
    path: '',
    providers: [
      DisplayTournamentService,
      { provide: TournamentServiceBase, useExisting: DisplayTournamentService },
      EntryNameService,
      MatchLabelSource,
      provideEntryNameTemplate(DisplayEntryNameTemplate),
      SyncApiService,
      BroadcastChannelAdapter,
    ],
    children: [
      { path: '', pathMatch: 'full', component: DisplayMainComponent },
      { path: ':remote/:tournamentId', component: DisplayMainComponent },
      // the editors, reached only by their address, loaded on first use
      {
        path: 'edit',
        loadComponent: () => import('./editor/display-edit.component').then((m) => m.DisplayEditComponent),
      },
      {
        path: 'standalone-editor',
        loadComponent: () => import('./editor/standalone-editor.component').then((m) => m.StandaloneEditorComponent),
      },
    ],
  },
];
