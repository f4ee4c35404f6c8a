import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Subject } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { TournamentServiceBase } from '../../storage';
import { provideKitTesting } from '../../ui-kit/testing';
import { ZelDisciplineName } from './discipline-name.component';

@Component({
  imports: [ZelDisciplineName],
  template: `<zel-discipline-name disciplineId="d1" />`,
})
class NameHost {}

describe('discipline name', () => {
  it('follows the discipline live', async () => {
    const discipline = new Subject<Record<string, unknown>>();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: TournamentServiceBase,
          useValue: { streams: { disciplineById: (id: string) => (id === 'd1' ? discipline : new Subject()) } },
        },
      ],
    });
    const fixture = TestBed.createComponent(NameHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    discipline.next({ shortName: 'D', name: 'Doubles' });
    await fixture.whenStable();
    expect(root.querySelector('zel-discipline-name')?.textContent).toBe('[D] Doubles');
    discipline.next({ shortName: 'D', name: 'Double' });
    await fixture.whenStable();
    expect(root.querySelector('zel-discipline-name')?.textContent).toBe('[D] Double');
  });
});
