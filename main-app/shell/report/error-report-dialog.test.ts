import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { SnackBarService } from '../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { ErrorReportDialogComponent, logPreview, outcomeText } from './error-report-dialog.component';
import { ErrorReportService, ErrorReportTooLargeError, type ErrorReportOutcome } from './error-report.service';

const reportTexts = JSON.parse(readFileSync('../i18n/error-report/en.json', 'utf8')) as Record<string, string>;

describe('outcomeText', () => {
  const email = 'help@example.org';
  it.each<{ outcome: ErrorReportOutcome; text: string }>([
    {
      outcome: { kind: 'uploaded', result: { reportId: 'r1', ticketNumber: 42 } },
      text: 'Thank you! Your report was received as ticket 42. Questions? Write to help@example.org.',
    },
    {
      outcome: { kind: 'uploaded', result: { reportId: 'r1' } },
      text: 'Thank you! Your report r1 was received. Questions? Write to help@example.org.',
    },
    { outcome: { kind: 'downloaded' }, text: 'The report was saved. Please send the file to help@example.org.' },
    {
      outcome: { kind: 'downloaded', uploadFailed: true },
      text: 'The report could not be sent, so it was saved instead. Please send the file to help@example.org.',
    },
    { outcome: { kind: 'shared' }, text: 'The report was shared. Please make sure that it reaches help@example.org.' },
    {
      outcome: { kind: 'shared', uploadFailed: true },
      text: 'The report could not be sent, so it was shared instead. Please make sure that it reaches help@example.org.',
    },
  ])('$outcome.kind (upload failed: $outcome.uploadFailed)', ({ outcome, text }) => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const translate = useKitTexts({ en: reportTexts });
    const { key, params } = outcomeText(outcome, email);
    expect(translate.instant(key, params)).toBe(text);
  });
});

describe('logPreview', () => {
  it('keeps the last 200 of 350 lines and counts them all', () => {
    const text = Array.from({ length: 350 }, (_, i) => `line ${i + 1}`).join('\n');
    const preview = logPreview(text);
    expect(preview.count).toBe(350);
    expect(preview.lines.split('\n')).toHaveLength(200);
    expect(preview.lines.startsWith('line 151\n')).toBe(true);
  });
});

describe('ErrorReportDialogComponent', () => {
  let submit: ReturnType<typeof vi.fn>;
  let collect: ReturnType<typeof vi.fn>;
  let loggedIn: boolean;

  function render() {
    const fixture = TestBed.createComponent(ErrorReportDialogComponent);
    fixture.detectChanges();
    return { fixture, root: fixture.nativeElement as HTMLElement };
  }
  const settle = async (fixture: { whenStable(): Promise<unknown>; detectChanges(): void }) => {
    await fixture.whenStable();
    fixture.detectChanges();
  };
  function type(root: HTMLElement, text: string) {
    const area = root.querySelector('textarea') as HTMLTextAreaElement;
    area.value = text;
    area.dispatchEvent(new Event('input'));
  }

  beforeEach(() => {
    submit = vi.fn();
    collect = vi.fn();
    loggedIn = false;
    TestBed.configureTestingModule({
      providers: [
        provideKitTesting(),
        {
          provide: ErrorReportService,
          useValue: {
            submit,
            collect,
            currentTournamentId: () => 'zel:t1',
            isLoggedIn: () => loggedIn,
            supportEmail: () => 'help@example.org',
          },
        },
      ],
    });
    useKitTexts({ en: reportTexts });
  });
  afterEach(() => vi.restoreAllMocks());

  it('sends a description of 10 characters, not one of 9, and then shows the outcome', async () => {
    submit.mockResolvedValue({ kind: 'downloaded' });
    const { fixture, root } = render();
    expect(root.querySelector('.send')?.textContent).toContain('Download report');
    expect(root.querySelector('.not-logged-in')).not.toBeNull();
    type(root, '123456789');
    await fixture.componentInstance.submit();
    expect(submit).not.toHaveBeenCalled();
    await settle(fixture);
    expect(root.querySelector('mat-error')?.textContent).toContain('The minimum length is not reached');
    type(root, ' 1234567890 ');
    await fixture.componentInstance.submit();
    expect(submit).toHaveBeenCalledWith('1234567890', true);
    await settle(fixture);
    expect(root.querySelector('.outcome')?.textContent).toBe(
      'The report was saved. Please send the file to help@example.org.',
    );
    expect(Array.from(root.querySelectorAll('zel-button')).map((b) => b.textContent?.trim())).toEqual(['Close']);
  });

  it('signed in offers sending; unticking the box sends without the tournament', async () => {
    loggedIn = true;
    submit.mockResolvedValue({ kind: 'uploaded', result: { reportId: 'r1', ticketNumber: 7 } });
    const { fixture, root } = render();
    expect(root.querySelector('.send')?.textContent).toContain('Send report');
    expect(root.querySelector('.not-logged-in')).toBeNull();
    fixture.componentInstance.form.controls.includeTournament.setValue(false);
    type(root, 'It crashed at the draw');
    await fixture.componentInstance.submit();
    expect(submit).toHaveBeenCalledWith('It crashed at the draw', false);
  });

  it.each([
    { error: new ErrorReportTooLargeError(60_000_000, 52428800), key: 'ERROR_REPORT-ERROR-TOO_LARGE' },
    { error: new Error('offline'), key: 'ERROR_REPORT-ERROR-UPLOAD_FAILED' },
  ])('a failed submit toasts $key and keeps the text', async ({ error, key }) => {
    submit.mockRejectedValue(error);
    const errToast = vi.spyOn(TestBed.inject(SnackBarService), 'errToast').mockReturnValue(undefined as never);
    const { fixture, root } = render();
    type(root, 'It crashed at the draw');
    await fixture.componentInstance.submit();
    expect(errToast).toHaveBeenCalledWith(key);
    expect(fixture.componentInstance.form.enabled).toBe(true);
    expect(fixture.componentInstance.form.controls.description.value).toBe('It crashed at the draw');
    expect(fixture.componentInstance.outcome()).toBeUndefined();
  });

  it('collects the preview on first opening: description, environment, last 200 of 350 log lines, tournament', async () => {
    const logsText = Array.from({ length: 350 }, (_, i) => `line ${i + 1}`).join('\n');
    collect.mockResolvedValue({
      environment: { appName: 'Morvalen' },
      logsText,
      tournamentDump: { name: 'Cup', transactions: [{}, {}, {}] },
    });
    const { fixture, root } = render();
    const details = root.querySelector('details') as HTMLDetailsElement;
    details.open = true;
    details.dispatchEvent(new Event('toggle'));
    await settle(fixture);
    await settle(fixture);
    expect(collect).toHaveBeenCalledWith(true);
    expect(root.querySelector('.description-empty')?.textContent).toBe('No description yet');
    expect(root.querySelector('.environment')?.textContent).toBe('{\n  "appName": "Morvalen"\n}');
    expect(root.querySelector('.logs-info')?.textContent).toBe('350 lines are sent; the last 200 are shown.');
    expect(root.querySelector('.logs')?.textContent?.split('\n')).toHaveLength(200);
    expect(root.querySelector('.tournament-info')?.textContent?.trim()).toBe('Cup: 3 transactions');

    collect.mockRejectedValue(new Error('no database'));
    fixture.componentInstance.form.controls.includeTournament.setValue(false);
    await settle(fixture);
    await settle(fixture);
    expect(collect).toHaveBeenLastCalledWith(false);
    expect(root.querySelector('.preview .error')?.textContent).toBe('The data could not be collected.');
  });
});
