import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  contentChildren,
  effect,
  inject,
  input,
  model,
  signal,
  untracked,
} from '@angular/core';

import { ZelScrollbar } from '../layout/scrollbar';

/** One tab of a `zel-tabs` bar. */
@Component({
  selector: 'zel-tab',
  host: { class: 'zel-tab', '[class.zel-tab-active]': 'active()' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelTab {
  readonly active = signal(false);
  readonly element = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
}

function indexOfTabHolding<T extends { element: HTMLElement }>(tabs: readonly T[], target: EventTarget | null): number {
  return target instanceof Node ? tabs.findIndex((tab) => tab.element.contains(target)) : -1;
}

/** A tab bar: the tab at `selectedIndex` is active; a click on a tab selects it. */
@Component({
  selector: 'zel-tabs',
  host: {
    class: 'zel-tabs',
    '[class.zel-tabs-colorful]': "tabStyle() === 'colorful'",
    '[class.zel-tabs-left]': "alignment() === 'left'",
    '[class.zel-tabs-center]': "alignment() === 'center'",
    '[class.zel-tabs-right]': "alignment() === 'right'",
    '(click)': 'onClick($event)',
  },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelTabs {
  readonly selectedIndex = model(0);
  readonly tabStyle = input<'default' | 'colorful'>('default');
  readonly alignment = input<'left' | 'center' | 'right'>('left');
  private readonly tabs = contentChildren(ZelTab);

  constructor() {
    effect(() => {
      const index = this.selectedIndex();
      this.tabs().forEach((tab, i) => tab.active.set(i === index));
    });
  }

  protected onClick(event: MouseEvent): void {
    const index = indexOfTabHolding(this.tabs(), event.target);
    if (index >= 0) this.selectedIndex.set(index);
  }
}

/** One tab of a `zel-window-tabs` strip. */
@Component({
  selector: 'zel-window-tab',
  host: { class: 'zel-window-tab', '[class.active]': 'active()' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelWindowTab {
  readonly active = signal(false);
  readonly element = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
}

/** Tabs in a horizontally scrolling strip; the index is clamped when tabs disappear. */
@Component({
  selector: 'zel-window-tabs',
  imports: [ZelScrollbar],
  host: { class: 'zel-window-tabs' },
  template: `
    <zel-scrollbar [options]="scrollbarOptions">
      <div class="zel-window-tabs-strip" (click)="onClick($event)"><ng-content /></div>
    </zel-scrollbar>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelWindowTabs {
  readonly selectedIndex = model(0);
  private readonly tabs = contentChildren(ZelWindowTab);
  protected readonly scrollbarOptions = { overflow: { y: 'hidden' } } as const;

  constructor() {
    effect(() => {
      const tabs = this.tabs();
      const index = untracked(this.selectedIndex);
      if (tabs.length > 0 && index > tabs.length - 1) this.selectedIndex.set(tabs.length - 1);
    });
    effect(() => {
      const index = this.selectedIndex();
      this.tabs().forEach((tab, i) => tab.active.set(i === index));
    });
  }

  protected onClick(event: MouseEvent): void {
    const index = indexOfTabHolding(this.tabs(), event.target);
    if (index >= 0) this.selectedIndex.set(index);
  }
}
