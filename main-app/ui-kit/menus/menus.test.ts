import { Component, inject, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { ContextMenuService, ZEL_CONTEXT_MENU_DATA } from './context-menu.service';
import { ZelTab, ZelTabs, ZelWindowTab, ZelWindowTabs } from './tabs';

@Component({
  selector: 'test-menu',
  template: `<div class="zel-menu">
    <button class="entry">{{ data.label }}</button>
  </div>`,
  styles: ':host { display: block; }',
})
class TestMenu {
  readonly data = inject<{ label: string }>(ZEL_CONTEXT_MENU_DATA);
}

const press = (target: EventTarget, type = 'mousedown') =>
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true }));

describe('ContextMenuService', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));
  afterEach(() => {
    TestBed.inject(ContextMenuService).close();
    vi.restoreAllMocks();
  });

  it('hands the data to the content component and marks the panel', async () => {
    const service = TestBed.inject(ContextMenuService);
    const ref = service.open({
      position: { x: 10, y: 20 },
      component: TestMenu,
      data: { label: 'Pause' },
      panelClass: 'extra',
    });
    expect(ref?.instance.data).toEqual({ label: 'Pause' });
    expect(service.isOpen()).toBe(true);
    await vi.waitFor(() => expect(document.querySelector('.cdk-overlay-pane .entry')?.textContent).toBe('Pause'));
    const pane = document.querySelector('.cdk-overlay-pane')!;
    expect(pane.classList.contains('zel')).toBe(true);
    expect(pane.classList.contains('extra')).toBe(true);
    expect(service.open({ position: { x: 0, y: 0 } })).toBeUndefined();
    expect(document.querySelectorAll('.cdk-overlay-pane .entry').length).toBe(0);
  });

  it('keeps the whole menu 8 px inside the window when opened at the bottom right corner', async () => {
    const original = HTMLElement.prototype.getBoundingClientRect;
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains('cdk-overlay-pane')) {
        const left = parseFloat(this.style.left) || 0;
        const top = parseFloat(this.style.top) || 0;
        return { left, top, right: left + 200, bottom: top + 100, width: 200, height: 100, x: left, y: top } as DOMRect;
      }
      return original.call(this);
    });
    const service = TestBed.inject(ContextMenuService);
    service.open({
      position: { x: window.innerWidth - 2, y: window.innerHeight - 2 },
      component: TestMenu,
      data: { label: 'x' },
    });
    await vi.waitFor(() => expect(document.querySelector('.cdk-overlay-pane .entry')).not.toBeNull());
    const pane = document.querySelector('.cdk-overlay-pane') as HTMLElement;
    await vi.waitFor(() => {
      const box = pane.getBoundingClientRect();
      expect(box.right).toBeLessThanOrEqual(window.innerWidth - 8);
      expect(box.bottom).toBeLessThanOrEqual(window.innerHeight - 8);
    });
  });

  it('stays open on presses inside .zel-menu and closes on the first press or context menu beside it', async () => {
    const service = TestBed.inject(ContextMenuService);
    service.open({ position: { x: 5, y: 5 }, component: TestMenu, data: { label: 'x' } });
    await vi.waitFor(() => expect(document.querySelector('.cdk-overlay-pane .entry')).not.toBeNull());
    press(document.querySelector('.cdk-overlay-pane .entry')!);
    expect(service.isOpen()).toBe(true);
    const outside = document.createElement('div');
    outside.className = 'zel-menu-no-style';
    document.body.appendChild(outside);
    press(outside, 'contextmenu');
    expect(service.isOpen()).toBe(true);
    press(document.body, 'contextmenu');
    expect(service.isOpen()).toBe(false);
    outside.remove();
  });

  it('with closeOnBackdropClick false stays open until close()', async () => {
    const service = TestBed.inject(ContextMenuService);
    service.open({ position: { x: 5, y: 5 }, component: TestMenu, data: { label: 'x' }, closeOnBackdropClick: false });
    press(document.body);
    expect(service.isOpen()).toBe(true);
    service.close();
    expect(service.isOpen()).toBe(false);
    expect(document.querySelector('.cdk-overlay-pane')).toBeNull();
  });

  it('openFromEvent opens at the pointer and stops the event', async () => {
    const service = TestBed.inject(ContextMenuService);
    const event = new MouseEvent('contextmenu', { clientX: 40, clientY: 50, cancelable: true });
    const stop = vi.spyOn(event, 'stopPropagation');
    const open = vi.spyOn(service, 'open');
    service.openFromEvent(event, { component: TestMenu, data: { label: 'x' } });
    expect(event.defaultPrevented).toBe(true);
    expect(stop).toHaveBeenCalled();
    expect(open.mock.calls[0][0].position).toEqual({ x: 40, y: 50 });
  });
});

@Component({
  imports: [ZelTabs, ZelTab, ZelWindowTabs, ZelWindowTab],
  template: `
    <zel-tabs [(selectedIndex)]="tabIndex" tabStyle="colorful" alignment="center">
      <zel-tab>One</zel-tab><zel-tab><span class="inside">Two</span></zel-tab
      ><zel-tab>Three</zel-tab>
    </zel-tabs>
    <zel-window-tabs [selectedIndex]="windowIndex()" (selectedIndexChange)="emitted.push($event)">
      @for (tab of windowTabs(); track tab) {
        <zel-window-tab>{{ tab }}</zel-window-tab>
      }
    </zel-window-tabs>
  `,
})
class TabsHost {
  readonly tabIndex = signal(0);
  readonly windowIndex = signal(3);
  readonly windowTabs = signal(['a', 'b', 'c', 'd']);
  readonly emitted: number[] = [];
}

describe('tab bars', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts();
  });

  it('activates the tab at the index and selects the tab a click lands inside', async () => {
    const fixture = TestBed.createComponent(TabsHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const tabs = () => Array.from(root.querySelectorAll('zel-tab')).map((t) => t.classList.contains('zel-tab-active'));
    expect(tabs()).toEqual([true, false, false]);
    expect(root.querySelector('zel-tabs')!.className).toContain('zel-tabs-colorful');
    expect(root.querySelector('zel-tabs')!.classList.contains('zel-tabs-center')).toBe(true);
    (root.querySelector('.inside') as HTMLElement).click();
    await fixture.whenStable();
    expect(fixture.componentInstance.tabIndex()).toBe(1);
    expect(tabs()).toEqual([false, true, false]);
  });

  it('clamps a window-tab index beyond the last tab and emits the clamped value', async () => {
    const fixture = TestBed.createComponent(TabsHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const active = () => Array.from(root.querySelectorAll('zel-window-tab')).map((t) => t.classList.contains('active'));
    expect(active()).toEqual([false, false, false, true]);
    expect(fixture.componentInstance.emitted).toEqual([]);
    fixture.componentInstance.windowTabs.set(['a', 'b']);
    await fixture.whenStable();
    expect(fixture.componentInstance.emitted).toEqual([1]);
    expect(active()).toEqual([false, true]);
    (root.querySelectorAll('zel-window-tab')[0] as HTMLElement).click();
    await fixture.whenStable();
    expect(fixture.componentInstance.emitted).toEqual([1, 0]);
  });
});
