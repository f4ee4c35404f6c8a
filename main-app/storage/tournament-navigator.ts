import type { Router } from '@angular/router';

import { AppLogger, type DisciplineId, type StageId, type TournamentId, type TournamentReader } from '@zel/engine';

import type { WizzardRegistry } from './ports';

export type DisciplineView = 'main' | 'edit-groups' | 'create-elimination' | 'create-poules';
const DISCIPLINE_VIEWS: readonly string[] = ['main', 'edit-groups', 'create-elimination', 'create-poules'];

interface TournamentRecord {
  state?: string;
  wizzard?: string;
}

/** Turns tournament states into routes; every navigation replaces the current history entry. */
export class TournamentNavigator {
  private readonly logger = AppLogger.get('TournamentNavigator');

  constructor(
    readonly tournamentId: TournamentId,
    private readonly reader: TournamentReader,
    private readonly router: Router,
    private readonly wizzards: WizzardRegistry,
  ) {}

  getCourtsUrl(): string {
    return this.url('courts');
  }
  getMessagesUrl(): string {
    return this.url('messages');
  }
  getScreensUrl(): string {
    return this.url('displays');
  }
  getCheckInUrl(): string {
    return this.url('entries/check-in');
  }
  getPreRegistrationUrl(): string {
    return this.url('entries/pre-registration');
  }
  getActiveMatchesUrl(): string {
    return this.url('active');
  }
  /** The settings, or the settings page of the tournament's wizard when it has one. */
  getSettingsUrl(): string {
    const wizzard = this.tournament()?.wizzard;
    const settingsUrl = wizzard ? this.wizzards.getSettingsUrl(wizzard) : undefined;
    return settingsUrl ? this.url(settingsUrl.replace(/^\//, '')) : this.getAllSettingsUrl();
  }
  getAllSettingsUrl(): string {
    return this.url('settings');
  }
  getDisciplineMainUrl(disciplineId: DisciplineId, stageId: StageId): string {
    return this.getDisciplineViewUrl(disciplineId, stageId, 'main');
  }
  getCreateEliminationUrl(disciplineId: DisciplineId, stageId: StageId): string {
    return this.getDisciplineViewUrl(disciplineId, stageId, 'create-elimination');
  }
  getCreatePoulesUrl(disciplineId: DisciplineId, stageId: StageId): string {
    return this.getDisciplineViewUrl(disciplineId, stageId, 'create-poules');
  }
  getDisciplineViewUrl(disciplineId: DisciplineId, stageId: StageId, view: DisciplineView): string {
    if (!DISCIPLINE_VIEWS.includes(view)) throw new Error('Unreachable case: ' + JSON.stringify(view));
    return this.url(`${disciplineId}/${stageId}/${view}`);
  }
  getEntriesUrl(): string {
    return this.tournament()?.state === 'pre-registration' ? this.getPreRegistrationUrl() : this.getCheckInUrl();
  }

  toCourts() {
    return this.go(this.getCourtsUrl());
  }
  toMessages() {
    return this.go(this.getMessagesUrl());
  }
  toScreens() {
    return this.go(this.getScreensUrl());
  }
  toCheckIn() {
    return this.go(this.getCheckInUrl());
  }
  toPreRegistration() {
    return this.go(this.getPreRegistrationUrl());
  }
  toActiveMatches() {
    return this.go(this.getActiveMatchesUrl());
  }
  toSettings() {
    return this.go(this.getSettingsUrl());
  }
  toAllSettings() {
    return this.go(this.getAllSettingsUrl());
  }
  toDisciplineMain(disciplineId: DisciplineId, stageId: StageId) {
    return this.go(this.getDisciplineMainUrl(disciplineId, stageId));
  }
  toCreateElimination(disciplineId: DisciplineId, stageId: StageId) {
    return this.go(this.getCreateEliminationUrl(disciplineId, stageId));
  }
  toCreatePoules(disciplineId: DisciplineId, stageId: StageId) {
    return this.go(this.getCreatePoulesUrl(disciplineId, stageId));
  }
  toDisciplineView(disciplineId: DisciplineId, stageId: StageId, view: DisciplineView) {
    return this.go(this.getDisciplineViewUrl(disciplineId, stageId, view));
  }
  toEntries() {
    return this.go(this.getEntriesUrl());
  }

  /** The route the tournament's state calls for; never throws (an unknown tournament or state is logged). */
  getTournamentUrl(
    disciplineId: DisciplineId,
    stageId: StageId,
    options: { initial?: boolean } = {},
  ): string | undefined {
    const tournament = this.tournament();
    if (!tournament) {
      this.logger.warn(`Tournament ${this.tournamentId} not found`);
      return undefined;
    }
    const state = tournament.state;
    switch (state) {
      case 'planned':
        return this.getSettingsUrl();
      case 'check-in':
        return this.getCheckInUrl();
      case 'pre-registration':
        return this.getPreRegistrationUrl();
      case 'ready':
      case 'running':
        return options.initial ? this.getActiveMatchesUrl() : this.getDisciplineMainUrl(disciplineId, stageId);
      case 'cancelled':
      case 'finished':
        return this.getDisciplineMainUrl(disciplineId, stageId);
      default:
        console.error('Unreachable case: ' + JSON.stringify(state));
        return undefined;
    }
  }

  async toTournament(
    disciplineId: DisciplineId,
    stageId: StageId,
    options: { initial?: boolean } = {},
  ): Promise<boolean> {
    const url = this.getTournamentUrl(disciplineId, stageId, options);
    return url === undefined ? false : this.go(url);
  }

  private url(path: string): string {
    return `/${this.tournamentId}/${path}`;
  }

  private go(url: string): Promise<boolean> {
    return this.router.navigateByUrl(url, { replaceUrl: true });
  }

  private tournament(): TournamentRecord | undefined {
    try {
      return (this.reader.tournamentById(this.tournamentId) as TournamentRecord | null) ?? undefined;
    } catch {
      return undefined;
    }
  }
}
