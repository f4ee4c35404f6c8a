// Gathers one stage's print data from the open tournament and hands the document to the generator.
import { Injectable, inject } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';

import { AppLogger, type GroupId, type StageId } from '@zel/engine';
import { DateFormatService } from '../../../shell';
import { TournamentService } from '../../../storage';
import { safeInstant } from '../../../ui-kit';
import { fileNamePart } from '../sportxml/file-name-part';
import { buildMatchListDoc } from './match-list';
import { PdfGeneratorService } from './pdf-generator.service';
import type { PdfDocument, PrintChrome } from './pdf-model';
import {
  finalRankingTrees,
  isEliminationStage,
  printRounds,
  stagePrintName,
  stageScoreLabels,
  standingsGroups,
  type PrintSource,
} from './print-data';
import { PrintEntryNames } from './print-entry-names';
import { PrintLogoLoader } from './print-logo-loader';
import { buildScoreSheetsDoc } from './score-sheets';
import { buildFinalRankingDoc, buildStandingsDoc } from './standings';

/** "16 December 2026": numeric day, long month, numeric year in the given locale. */
export function footerDate(updatedAt: string | undefined, locale: string): string {
  const date = updatedAt ? new Date(updatedAt) : new Date(NaN);
  if (Number.isNaN(date.getTime())) return '';
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'long', year: 'numeric' }).format(date);
}

@Injectable({ providedIn: 'root' })
export class TournamentPrintService {
  private readonly logger = AppLogger.get('TournamentPrintService');
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly names = inject(PrintEntryNames);
  private readonly logos = inject(PrintLogoLoader);
  private readonly pdf = inject(PdfGeneratorService);
  private readonly dates = inject(DateFormatService, { optional: true });

  /** The footer's date (the tournament's last change) and the logo. */
  async getPrintChrome(): Promise<PrintChrome> {
    const tournament = this.source().reader.tournamentById(this.tournaments.tournamentId);
    const locale = this.dates?.dateLocale() ?? 'en';
    const logo = await this.logos.loadLogoLargeForPdf();
    return { footerDateText: footerDate(tournament.updatedAt, locale), ...(logo ? { logo } : {}) };
  }

  /** Score sheets of the stage's rounds (one group, one round, only active matches when asked). */
  generateScoreSheets(stageId: StageId, groupId?: GroupId, roundIndex?: number, onlyActive = false): Promise<void> {
    this.logger.info('generateScoreSheets', stageId, groupId, roundIndex, onlyActive);
    const source = this.source();
    const stage = source.reader.stageById(stageId);
    const name = this.tournamentName(source);
    const team = this.teamLabels();
    const input = {
      tournament: { name },
      stagePrintName: stagePrintName(source, stage),
      rounds: printRounds(source, stage, groupId, roundIndex),
      scoreLabels: stageScoreLabels(stage),
      onlyActive,
      labels: {
        ...team,
        signatureLeft: this.t('TOURNAMENT-PRINT_PDF-SIGNATURE_PARTICIPANT', { participant: team.teamLeft }),
        signatureRight: this.t('TOURNAMENT-PRINT_PDF-SIGNATURE_PARTICIPANT', { participant: team.teamRight }),
        court: this.t('TOURNAMENT-TABLE_HEAD-COURT'),
      },
    };
    const doc = this.logos.loadLogoLargeForPdf().then((logo) => buildScoreSheetsDoc({ ...input, logo }));
    return this.pdf.openPdf(doc, this.fileName(name, input.stagePrintName, 'TOURNAMENT-PRINT_TAB-SCORE_SHEETS'));
  }

  /** The match list of the stage's rounds. */
  generateMatches(
    stageId: StageId,
    groupId?: GroupId,
    roundIndex?: number,
    onlyActive = false,
    includeFinished = false,
  ): Promise<void> {
    this.logger.info('generateMatches', stageId, groupId, roundIndex, onlyActive, includeFinished);
    const source = this.source();
    const stage = source.reader.stageById(stageId);
    const name = this.tournamentName(source);
    const input = {
      tournament: { name },
      stagePrintName: stagePrintName(source, stage),
      rounds: printRounds(source, stage, groupId, roundIndex),
      onlyActive,
      includeFinished,
      labels: {
        ...this.teamLabels(),
        court: this.t('TOURNAMENT-TABLE_HEAD-COURT'),
        round: this.t('TOURNAMENT-TABLE_HEAD-ROUND'),
      },
    };
    const doc = this.getPrintChrome().then((chrome) => buildMatchListDoc({ ...input, chrome }));
    return this.pdf.openPdf(doc, this.fileName(name, input.stagePrintName, 'TOURNAMENT-PRINT_TAB-MATCHES'));
  }

  /** The final ranking of an elimination stage, else the standings of the selected groups. */
  generateStandings(stageId: StageId, groupId?: GroupId): Promise<void> {
    this.logger.info('generateStandings', stageId, groupId);
    const source = this.source();
    const stage = source.reader.stageById(stageId);
    const name = this.tournamentName(source);
    const printName = stagePrintName(source, stage);
    const fileName = this.fileName(name, printName, 'TOURNAMENT-PRINT_TAB-STANDINGS');
    let build: (chrome: PrintChrome) => PdfDocument;
    if (isEliminationStage(stage)) {
      const trees = finalRankingTrees(source, stage);
      build = (chrome) => buildFinalRankingDoc({ tournament: { name }, stagePrintName: printName, trees, chrome });
    } else {
      const groups = standingsGroups(source, stage, groupId);
      const labels = { group: this.t('TOURNAMENT-PRINT_LABEL-GROUP') };
      build = (chrome) => buildStandingsDoc({ tournament: { name }, groups, labels, chrome });
    }
    return this.pdf.openPdf(this.getPrintChrome().then(build), fileName);
  }

  private source(): PrintSource {
    return {
      reader: this.tournaments.reader,
      tournamentId: this.tournaments.tournamentId,
      translate: this.translate,
      names: this.names,
    };
  }

  private tournamentName(source: PrintSource): string {
    return source.reader.tournamentById(source.tournamentId).name ?? '';
  }

  private teamLabels(): { teamLeft: string; teamRight: string } {
    return { teamLeft: this.t('TOURNAMENT-PRINT_PDF-TEAM_LEFT'), teamRight: this.t('TOURNAMENT-PRINT_PDF-TEAM_RIGHT') };
  }

  private t(key: string, params?: object): string {
    return safeInstant(this.translate, key, params);
  }

  /** The tournament, the stage and the document kind, with every character outside A-Z, a-z and 0-9 as "_". */
  private fileName(tournamentName: string, printName: string | undefined, kindKey: string): string {
    const parts = [tournamentName, printName, this.t(kindKey)].filter((part) => part);
    return `${fileNamePart(parts.join(' ')) || 'document'}.pdf`;
  }
}
