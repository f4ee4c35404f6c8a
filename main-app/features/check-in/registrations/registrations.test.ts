import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { provideZonelessChangeDetection } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { firstValueFrom, of } from 'rxjs';
import { describe, expect, it, vi } from 'vitest';

import type { Entry, EntryRelation, Stage } from '@zel/engine';

import { AppConfigService, BACKEND_MARKER_HEADER, ResultPageSlugReader } from '../../../shell';
import { TournamentService } from '../../../storage';
import { SnackBarService } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { ALL_RECIPIENTS, recipientIds, stageForAll, stageForEntry, type MessageTournament } from './messages';
import { MessagesBackendService } from './messages-backend.service';
import { MessagesComponent } from './messages.component';
import { convertParticipantToEntry, preselectedDiscipline, registrationGroups } from './registrations';
import { RegistrationsBackendService } from './registrations-backend.service';

const BACKEND = 'https://api.example.org';
const REGISTRATION = 'https://registration.example.org';

function http(devMode = false) {
  TestBed.configureTestingModule({
    providers: [
      provideZonelessChangeDetection(),
      provideHttpClient(),
      provideHttpClientTesting(),
      {
        provide: AppConfigService,
        useValue: {
          getBackendUrl: () => BACKEND,
          getRegistrationApiUrl: () => REGISTRATION,
          isDevMode: () => devMode,
        },
      },
    ],
  });
  return TestBed.inject(HttpTestingController);
}

describe('participant to entry', () => {
  it.each([
    [
      { _id: 'r1', type: 'player', name: 'Meier, Anna' },
      { _id: 'r1', type: 'player', firstName: 'Anna', lastName: 'Meier', categories: [] },
    ],
    [
      { _id: 'r2', type: 'team', name: 'Kickers' },
      { _id: 'r2', type: 'team_name', name: 'Kickers' },
    ],
  ])('%j', (participant, entry) => {
    expect(convertParticipantToEntry(participant)).toEqual({
      ...entry,
      reference: [{ _id: participant._id, database: 'qvr' }],
    });
  });
});

describe('registration groups', () => {
  it('puts participants without external players into "companies", the others into "mixed"', () => {
    const groups = registrationGroups(
      [
        { _id: 'a', type: 'team', name: 'A', hasExternalPlayers: false },
        { _id: 'b', type: 'team', name: 'B', hasExternalPlayers: true },
        { _id: 'c', name: 'Cy Doe' },
      ],
      () => {},
    );
    expect(groups.map((g) => [g.name, g.entries.map((e) => e._id)])).toEqual([
      ['companies', ['a', 'c']],
      ['mixed', ['b']],
    ]);
  });

  it.each([
    ['an answer that is not a list', { teams: [] }, [], 0],
    [
      'items without an id or a name, the missing partner, a repeated id',
      [
        { _id: '', name: 'x' },
        { _id: 'a' },
        { name: 'no id' },
        { _id: '<zel-no-partner>', name: 'p' },
        { _id: 'a', name: 'A' },
        { _id: 'a', name: 'A again' },
        null,
      ],
      ['a'],
      5,
    ],
  ])('%s', (_what, answer, ids, warnings) => {
    const warn = vi.fn();
    const groups = registrationGroups(answer, warn);
    expect(groups.flatMap((g) => g.entries.map((e) => e._id))).toEqual(ids);
    expect(warn).toHaveBeenCalledTimes(warnings);
  });

  it.each([
    [
      'mixed',
      [
        { _id: 'd1', name: 'Open Singles' },
        { _id: 'd2', name: 'Mixed Doubles' },
      ],
      'd2',
    ],
    ['companies', [{ _id: 'd1', name: 'Open Singles' }], null],
  ])('group %s preselects %s', (group, disciplines, chosen) => {
    expect(preselectedDiscipline(group, disciplines)).toBe(chosen);
  });
});

describe('requests', () => {
  it.each([
    [false, `${REGISTRATION}/tournaments/zel%3At1/teams/checked-in`],
    [true, `${REGISTRATION}/tournaments/zel%3At1/teams/checked-in?debug=true`],
  ])('asks the registration service without a token (development mode %s)', async (dev, url) => {
    const controller = http(dev);
    const answer = firstValueFrom(TestBed.inject(RegistrationsBackendService).getRegistrations('zel:t1'));
    const request = controller.expectOne(url);
    expect(request.request.headers.has(BACKEND_MARKER_HEADER)).toBe(false);
    request.flush([{ _id: 'a', type: 'team', name: 'A' }]);
    expect((await answer)[0].entries.map((e) => e._id)).toEqual(['a']);
  });

  it.each([
    [
      'all',
      (s: MessagesBackendService) => s.sendMessageToAll('club', 'zel:t1', '', 'Hello', 'Final at nine'),
      { slug: 'club', tournamentId: 'zel:t1', stageId: '', title: 'Hello', message: 'Final at nine' },
    ],
    [
      'one entry',
      (s: MessagesBackendService) =>
        s.sendMessageToEntry('club', 'zel:t1', 's1', ['p1', 'p2'], 'Hello', 'Final at nine'),
      {
        slug: 'club',
        tournamentId: 'zel:t1',
        stageId: 's1',
        entryIds: ['p1', 'p2'],
        title: 'Hello',
        message: 'Final at nine',
      },
    ],
  ])('sends a message to %s with the marker', (_what, send, body) => {
    const controller = http();
    void firstValueFrom(send(TestBed.inject(MessagesBackendService)));
    const request = controller.expectOne(`${BACKEND}/tournaments/zel%3At1/message`);
    expect(request.request.method).toBe('POST');
    expect(request.request.headers.get(BACKEND_MARKER_HEADER)).toBe('true');
    expect(request.request.body).toEqual(body);
    request.flush({});
  });
});

function tournament(over: Partial<MessageTournament> = {}): MessageTournament {
  return {
    runningStagesByTournament: () => [],
    entryOrNullById: (id) => ({ _id: id!, type: 'player' }) as Entry,
    assignmentsByPlayerId: () => [],
    directAssignmentsByEntryId: () => [],
    ...over,
  };
}
const relation = (stageId: string) => ({ stageId }) as EntryRelation;

describe('message recipients', () => {
  it('to all without a running stage: stage ""; with one: the first', () => {
    expect(stageForAll(tournament(), 'zel:t1')).toBe('');
    const running = tournament({ runningStagesByTournament: () => [{ _id: 's2' }, { _id: 's3' }] as Stage[] });
    expect(stageForAll(running, 'zel:t1')).toBe('s2');
  });

  it.each([
    ['a team: its members', { _id: 't', type: 'team', players: ['p1', null, 'p2'] }, ['p1', 'p2']],
    ['a player: itself', { _id: 'p9', type: 'player' }, ['p9']],
  ])('%s', (_what, entry, ids) => {
    expect(recipientIds(tournament({ entryOrNullById: () => entry as Entry }), entry._id as never)).toEqual(ids);
  });

  it.each([
    ['its last relation as a player', [relation('s1'), relation('s2')], [relation('s9')], 's2'],
    ['its last direct relation', [], [relation('s8'), relation('s9')], 's9'],
    ['nothing without relations', [], [], null],
  ])('an entry finds the stage of %s', (_what, asPlayer, direct, stage) => {
    const reader = tournament({ assignmentsByPlayerId: () => asPlayer, directAssignmentsByEntryId: () => direct });
    expect(stageForEntry(reader, 'zel:t1', 'p1' as never)).toBe(stage);
  });
});

describe('messages page', () => {
  function page() {
    const backend = { sendMessageToAll: vi.fn(() => of({})), sendMessageToEntry: vi.fn(() => of({})) };
    const snackBar = { toast: vi.fn(), errToast: vi.fn() };
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: MessagesBackendService, useValue: backend },
        { provide: SnackBarService, useValue: snackBar },
        { provide: ResultPageSlugReader, useValue: { slug$: of('club') } },
        {
          provide: TournamentService,
          useValue: {
            tournamentId: 'zel:t1',
            reader: {
              ...tournament(),
              simpleEntriesByTournament: () => [
                { _id: 'p2', name: 'Zoë', entries: [] },
                { _id: 'p1', name: 'Ada', entries: [] },
              ],
            },
          },
        },
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(MessagesComponent);
    fixture.detectChanges();
    return { fixture, backend, snackBar };
  }
  const sendButton = (fixture: { nativeElement: HTMLElement }) =>
    fixture.nativeElement.querySelector('zel-button.send button') as HTMLButtonElement;

  it.each([
    ['a title of two characters', 'ab', 'Final starts at nine', true],
    ['a text of nine characters', 'Hello', '123456789', true],
    ['a title of 3 and a text of 10 characters', 'Hey', '1234567890', false],
  ])('%s: sending disabled %s', async (_what, title, message, disabled) => {
    const { fixture } = page();
    fixture.componentInstance.form.setValue({ recipient: ALL_RECIPIENTS, title, message });
    fixture.detectChanges();
    await fixture.whenStable();
    expect(sendButton(fixture).disabled).toBe(disabled);
  });

  it('sends to all with an empty stage and empties all three fields after success', async () => {
    const { fixture, backend, snackBar } = page();
    fixture.componentInstance.form.setValue({ recipient: ALL_RECIPIENTS, title: 'Hello', message: 'Final at nine' });
    await fixture.componentInstance.sendMessage();
    expect(backend.sendMessageToAll).toHaveBeenCalledWith('club', 'zel:t1', '', 'Hello', 'Final at nine');
    expect(fixture.componentInstance.form.getRawValue()).toEqual({ recipient: '', title: '', message: '' });
    expect(snackBar.toast).toHaveBeenCalledWith('TOURNAMENT-SNACKBAR-MESSAGE_SENT');
  });

  it('a player without a stage gets no message', async () => {
    const { fixture, backend, snackBar } = page();
    fixture.componentInstance.form.setValue({ recipient: 'p1', title: 'Hello', message: 'Final at nine' });
    await fixture.componentInstance.sendMessage();
    expect(backend.sendMessageToEntry).not.toHaveBeenCalled();
    expect(snackBar.errToast).toHaveBeenCalledWith('TOURNAMENT-SNACKBAR-NO_STAGE_FOR_ENTRY');
    expect(fixture.componentInstance.form.getRawValue().message).toBe('Final at nine');
  });
});
