import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';

import { DropdownItem } from '../menus/dropdown-button';
import { installResizeObserverFake, provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { ConfirmationDialogData, ZelConfirmationDialog } from './confirmation-dialog';
import { ZelDialogContent } from './dialog';
import { ZelSnackBar } from './snack-bar';
import { SnackBarService } from './snack-bar.service';

const TEXTS = { en: { 'TEST-SAVED': 'Saved', 'TEST-FAILED': 'Saving failed', 'TEST-RETRY': 'Retry' } };

describe('SnackBarService', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts(TEXTS);
  });
  afterEach(() => vi.restoreAllMocks());

  const container = () => document.querySelector('.mat-mdc-snack-bar-container');

  it.each([
    {
      name: 'toast',
      open: (s: SnackBarService) => s.toast('TEST-SAVED'),
      duration: 4000,
      kind: 'ok',
      action: undefined,
    },
    {
      name: 'error toast without action',
      open: (s: SnackBarService) => s.errToast('TEST-FAILED'),
      duration: 100000,
      kind: 'error',
      action: 'Close',
    },
    {
      name: 'error toast with action',
      open: (s: SnackBarService) =>
        s.errToast('TEST-FAILED', undefined, { action: { label: 'TEST-RETRY', onAction: () => {} } }),
      duration: 15000,
      kind: 'error',
      action: 'Retry',
    },
    {
      name: 'error toast with its own duration',
      open: (s: SnackBarService) => s.errToast('TEST-FAILED', undefined, { duration: 500 }),
      duration: 500,
      kind: 'error',
      action: 'Close',
    },
  ])('$name: $duration ms, class $kind, action $action', async ({ open, duration, kind, action }) => {
    const ref = (await open(TestBed.inject(SnackBarService)))!;
    expect(ref.containerInstance.snackBarConfig.duration).toBe(duration);
    expect(ref.containerInstance.snackBarConfig.panelClass).toEqual(['zel-snackbar', kind]);
    expect(ref.instance.data.action || undefined).toBe(action);
  });

  it("shows the key's text, a colon and the detail, and writes the detail to the console error output", async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const ref = (await TestBed.inject(SnackBarService).errToast('TEST-FAILED', 'Timeout'))!;
    expect(ref.instance.data.message).toBe('Saving failed: Timeout');
    expect(errors).toHaveBeenCalledWith('Timeout');
  });

  it('runs the action when its button is pressed', async () => {
    const onAction = vi.fn();
    const ref = (await TestBed.inject(SnackBarService).errToast('TEST-FAILED', undefined, {
      action: { label: 'TEST-RETRY', onAction },
    }))!;
    const closed = firstValueFrom(ref.afterDismissed());
    ref.dismissWithAction();
    expect(onAction).toHaveBeenCalledOnce();
    expect((await closed).dismissedByAction).toBe(true);
  });

  it('shows one toast at a time: a toast replaces an open error toast', async () => {
    const service = TestBed.inject(SnackBarService);
    const error = (await service.errToast('TEST-FAILED'))!;
    const errorGone = firstValueFrom(error.afterDismissed());
    service.toast('TEST-SAVED');
    await errorGone;
    const shown = document.querySelectorAll('.mat-mdc-snack-bar-container');
    expect(shown.length).toBe(1);
    expect(shown[0].classList.contains('ok')).toBe(true);
    expect(container()?.textContent).toContain('Saved');
  });

  it('closes an error toast without action after 100 seconds, not before', async () => {
    vi.useFakeTimers();
    try {
      const ref = (await TestBed.inject(SnackBarService).errToast('TEST-FAILED'))!;
      const dismiss = vi.spyOn(ref, 'dismiss');
      await vi.advanceTimersByTimeAsync(99_999);
      expect(dismiss).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(dismiss).toHaveBeenCalledOnce();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('zel-confirmation-dialog', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts({
      en: { 'TEST-DELETE': 'Delete {name}?', 'TEST-YES': 'Delete', 'TEST-BODY': 'Line one\nline **two**' },
    });
  });

  async function open(data: Partial<ConfirmationDialogData> = {}) {
    const ref = TestBed.inject(MatDialog).open(ZelConfirmationDialog, {
      data: {
        headline: 'TEST-DELETE',
        headlineParams: { name: 'Anna' },
        mainButtonLabel: 'TEST-YES',
        message: 'TEST-BODY',
        ...data,
      },
    });
    const result = firstValueFrom(ref.afterClosed());
    await vi.waitFor(() =>
      expect(document.querySelector('zel-confirmation-dialog zel-button.primary button')?.textContent).toContain(
        'Delete',
      ),
    );
    return { ref, result, root: document.querySelector('zel-confirmation-dialog') as HTMLElement };
  }

  it('shows the translated headline, the markdown message and both buttons', async () => {
    const { root, ref } = await open();
    expect(root.querySelector('h2')?.textContent).toBe('Delete Anna?');
    expect(root.querySelector('zel-markdown')?.innerHTML).toContain('Line one<br>');
    expect(root.querySelector('zel-markdown strong')?.textContent).toBe('two');
    const labels = Array.from(root.querySelectorAll('zel-spotlight-dialog-actions zel-button')).map((b) =>
      b.textContent?.trim(),
    );
    expect(labels).toEqual(['Cancel', 'Delete']);
    expect(root.querySelector('.zel-spotlight-bubble .material-icons')?.textContent).toBe('warning');
    ref.close();
  });

  it.each([
    { action: 'main button', selector: 'zel-button.primary button', result: true },
    { action: 'cancel button', selector: 'zel-button.cancel button', result: false },
    { action: 'close button', selector: '.zel-spotlight-close button', result: undefined },
  ])('$action closes with $result', async ({ selector, result }) => {
    const opened = await open();
    (opened.root.querySelector(selector) as HTMLElement).click();
    expect(await opened.result).toBe(result);
  });

  it('a click beside the dialog closes with no value; hideCancelButton leaves only the main button', async () => {
    const opened = await open({ hideCancelButton: true });
    expect(opened.root.querySelectorAll('zel-spotlight-dialog-actions zel-button').length).toBe(1);
    (document.querySelector('.cdk-overlay-backdrop') as HTMLElement).click();
    expect(await opened.result).toBeUndefined();
  });
});

@Component({
  imports: [ZelDialogContent],
  template: `<zel-dialog-content><div class="inner-content">text</div></zel-dialog-content>`,
})
class ContentHost {}

describe('zel-dialog-content', () => {
  let observers: ReturnType<typeof installResizeObserverFake>;
  let frames: FrameRequestCallback[];
  const heights = { scroll: 0, client: 0 };
  let read: MockInstance<() => number>;
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    observers = installResizeObserverFake();
    frames = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => frames.push(cb));
    Object.assign(heights, { scroll: 300, client: 200 });
    const proto = HTMLElement.prototype;
    read = vi.spyOn(proto, 'scrollHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.tagName === 'ZEL-DIALOG-CONTENT' ? heights.scroll : 0;
    });
    vi.spyOn(proto, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.tagName === 'ZEL-DIALOG-CONTENT' ? heights.client : 0;
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    observers.uninstall();
  });

  /** The content, scrollable as measured at its start. */
  async function mountContent() {
    const fixture = TestBed.createComponent(ContentHost);
    await fixture.whenStable();
    const content = (fixture.nativeElement as HTMLElement).querySelector('zel-dialog-content')!;
    expect(content.classList.contains('scrollable')).toBe(true);
    const nextFrame = async () => {
      frames.splice(0).forEach((cb) => cb(0));
      await fixture.whenStable();
    };
    return { fixture, content, nextFrame };
  }

  it('drops scrollable a frame after the content shrank', async () => {
    const { fixture, content, nextFrame } = await mountContent();
    heights.scroll = 150;
    observers.resizeAll();
    await fixture.whenStable();
    expect(content.classList.contains('scrollable')).toBe(true);
    await nextFrame();
    expect(content.classList.contains('scrollable')).toBe(false);
  });

  it('hidden (a box of no size): not scrollable at once, without reading its sizes in a frame', async () => {
    const { content, nextFrame } = await mountContent();
    read.mockClear();
    observers.resize(content, { width: 0, height: 0 });
    await nextFrame();
    expect(content.classList.contains('scrollable')).toBe(false);
    expect(read).not.toHaveBeenCalled();
    // shown again with a size: measured in the next frame
    observers.resize(content, { width: 400, height: 200 });
    await nextFrame();
    expect(content.classList.contains('scrollable')).toBe(true);
  });
});

@Component({
  imports: [ZelSnackBar],
  template: `<zel-snack-bar
    headline="TEST-H"
    [primaryAction]="action()"
    [primaryActions]="actions()"
    secondaryAction="TEST-S"
  />`,
})
class InlineHost {
  readonly action = signal<string | undefined>('TEST-P');
  readonly actions = signal<DropdownItem[] | undefined>(undefined);
}

describe('zel-snack-bar', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));

  it('shows the split button only when both primaryActions and primaryAction are set', async () => {
    const fixture = TestBed.createComponent(InlineHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(Array.from(root.querySelector('zel-snack-bar')!.classList).sort()).toEqual(['secondary', 'zel-snack-bar']);
    expect(root.querySelectorAll('.zel-snack-bar-actions > zel-button').length).toBe(2);
    fixture.componentInstance.actions.set([
      { label: 'A', value: 1 },
      { label: 'B', value: 2 },
    ]);
    await fixture.whenStable();
    expect(root.querySelectorAll('.zel-snack-bar-actions > zel-button').length).toBe(1);
    expect(root.querySelector('.zel-snack-bar-actions > zel-button')!.classList.contains('secondary-button')).toBe(
      true,
    );
    expect(root.querySelector('zel-dropdown-button')).not.toBeNull();
    expect(root.querySelector('.zel-snack-bar-message')).toBeNull();
  });
});
