import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { PlayerDbComponent } from '../features/player-db';
import { AppDebugService } from '../features/print';
import { provideKitTesting, useKitTexts } from '../ui-kit/testing';
import { provideDebugBindings } from './debug-bindings';

const dialogElement = () => document.querySelector<HTMLElement>('app-tournament-list-debug-dialog');
const press = (init: KeyboardEventInit) =>
  document.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, code: 'KeyD', ...init }));

describe('player database debug dialog', () => {
  afterEach(() => TestBed.inject(MatDialog).closeAll());

  it('opens on Alt+Shift+D over the frame, repairs the player sources and closes with Cancel', async () => {
    const fixPlayerDBSource = vi.fn(async () => 2);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideDebugBindings(),
        { provide: AppDebugService, useValue: { fixPlayerDBSource } },
      ],
    });
    // The frame's sidebar is not what this test is about: only its key binding.
    TestBed.overrideComponent(PlayerDbComponent, { set: { imports: [], template: '' } });
    useKitTexts();
    const fixture = TestBed.createComponent(PlayerDbComponent);
    fixture.detectChanges();

    press({ key: 'd', altKey: true });
    press({ key: 'D', shiftKey: true });
    await fixture.whenStable();
    expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0);

    press({ key: 'D', altKey: true, shiftKey: true });
    await vi.waitFor(() => expect(dialogElement()).not.toBeNull(), { timeout: 15_000 });
    const dialog = dialogElement()!;
    expect(dialog.querySelector('h2')?.textContent?.trim()).toBe('Debug');
    dialog.querySelector<HTMLButtonElement>('button.fix-source')!.click();
    await vi.waitFor(() => expect(fixPlayerDBSource).toHaveBeenCalledTimes(1), { timeout: 15_000 });
    TestBed.tick();
    expect(dialog.querySelector('button.cancel')?.textContent?.trim()).toBe('Cancel');

    // A second press while it is open opens no second dialog.
    press({ key: 'D', altKey: true, shiftKey: true });
    await fixture.whenStable();
    expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(1);

    dialog.querySelector<HTMLButtonElement>('button.cancel')!.click();
    await vi.waitFor(() => expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0), { timeout: 15_000 });
    fixture.destroy();
  });
});
