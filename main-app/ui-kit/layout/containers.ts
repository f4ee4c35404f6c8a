import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  effect,
  input,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelLinkButton } from '../buttons/link-button';
import { ZelIcon } from '../icons/icon';

/** A card with an optional header. */
@Component({
  selector: 'zel-card',
  imports: [TranslatePipe],
  host: { class: 'zel-card-host' },
  template: `
    @if (headline()) {
      <div class="zel-card-header">
        <h3 class="zel-card-headline">{{ headline() | translate }}</h3>
        <ng-content select=".zel-card-header-extra" />
      </div>
    }
    <div #body class="zel-card"><ng-content /></div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelCard {
  readonly headline = input('');
  private readonly body = viewChild.required<ElementRef<HTMLElement>>('body');

  scrollToBottom(): void {
    const body = this.body().nativeElement;
    body.scrollTop = body.scrollHeight;
  }
}

/** Open/closed state shared by both accordions: starts open, follows a bound `open` when it differs. */
abstract class AccordionState {
  abstract readonly open: () => boolean | undefined;
  abstract readonly openChange: { emit(value: boolean): void };
  readonly isOpen = signal(true);

  protected followOpenInput(): void {
    effect(() => {
      const open = this.open();
      if (open !== undefined && open !== untracked(this.isOpen)) this.isOpen.set(open);
    });
  }

  toggle(): void {
    this.isOpen.update((open) => !open);
    this.openChange.emit(this.isOpen());
  }
}

@Component({
  selector: 'zel-accordion',
  imports: [TranslatePipe],
  host: { class: 'zel-accordion', '[class.open]': 'isOpen()' },
  template: `
    <button type="button" class="zel-accordion-header" (click)="toggle()">
      <span class="zel-accordion-triangle"></span>
      <span class="zel-accordion-headline">{{ headline() | translate }}</span>
    </button>
    @if (isOpen()) {
      <div class="zel-accordion-content"><ng-content /></div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelAccordion extends AccordionState {
  readonly headline = input('');
  readonly open = input<boolean | undefined>(undefined);
  readonly openChange = output<boolean>();
  constructor() {
    super();
    this.followOpenInput();
  }
}

@Component({
  selector: 'zel-sidebar-accordion',
  imports: [TranslatePipe, ZelIcon, ZelLinkButton],
  host: { class: 'zel-sidebar-accordion', '[class.open]': 'isOpen()' },
  template: `
    <button type="button" zelLinkButton class="zel-sidebar-accordion-header" (click)="toggle()">
      <zel-icon [icon]="isOpen() ? 'expand_more' : 'expand_less'" />
      <span class="zel-sidebar-accordion-headline">{{ headline() | translate }}</span>
      @if (titleSuffix()) {
        <span class="zel-sidebar-accordion-suffix">{{ titleSuffix() }}</span>
      }
    </button>
    @if (isOpen()) {
      <div class="zel-sidebar-accordion-content"><ng-content /></div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSidebarAccordion extends AccordionState {
  readonly headline = input('');
  readonly titleSuffix = input('');
  readonly open = input<boolean | undefined>(true);
  readonly openChange = output<boolean>();
  constructor() {
    super();
    this.followOpenInput();
  }
}

/** Content slot for actions in the page header. */
@Component({
  selector: 'zel-header-actions',
  host: { class: 'zel-header-actions' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelHeaderActions {}

/** Content slot for the centre of the page header. */
@Component({
  selector: 'zel-header-center',
  host: { class: 'zel-header-center' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelHeaderCenter {}
