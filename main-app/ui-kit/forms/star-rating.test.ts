import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { beforeEach, describe, expect, it } from 'vitest';

import { provideKitTesting } from '../testing/kit-testing';
import { ZelStarRating, ratingAt } from './star-rating';

@Component({
  imports: [ReactiveFormsModule, ZelStarRating],
  template: `<zel-star-rating [formControl]="control" [readonly]="readonly()" (ratingChange)="changes.push($event)" />`,
})
class RatingHost {
  readonly control = new FormControl<number | null>(3);
  readonly readonly = signal(false);
  readonly changes: (number | null | undefined)[] = [];
}

describe('zel-star-rating', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));

  it.each([
    { x: 60, width: 120, half: true, expected: 2.5 },
    { x: 61, width: 120, half: true, expected: 3 },
    { x: 61, width: 120, half: false, expected: 3 },
    { x: 0, width: 120, half: true, expected: 0 },
    { x: 500, width: 120, half: true, expected: 5 },
    { x: 10, width: 20, half: true, expected: null },
    { x: 5, width: 12, half: true, expected: null },
  ])('the pointer at $x px of $width px gives $expected', ({ x, width, half, expected }) => {
    expect(ratingAt(x, width, 5, half)).toBe(expected);
  });

  async function mount() {
    const fixture = TestBed.createComponent(RatingHost);
    await fixture.whenStable();
    const row = (fixture.nativeElement as HTMLElement).querySelector('.zel-star-row') as HTMLElement;
    row.getBoundingClientRect = () => ({ left: 0, width: 120, top: 0, height: 20 }) as DOMRect;
    const stars = () =>
      Array.from(row.querySelectorAll('zel-icon')).map((s) => s.className.match(/full|half|empty/)![0]);
    return { fixture, row, stars };
  }

  it('previews under the pointer, commits on press and reports to the form', async () => {
    const { fixture, row, stars } = await mount();
    expect(row.getAttribute('aria-label')).toBe('Rating: 3 out of 5 stars');
    row.dispatchEvent(new PointerEvent('pointermove', { clientX: 60 }));
    await fixture.whenStable();
    expect(stars()).toEqual(['full', 'full', 'half', 'empty', 'empty']);
    expect(fixture.componentInstance.control.value).toBe(3);
    row.dispatchEvent(new PointerEvent('pointerdown', { clientX: 60 }));
    row.dispatchEvent(new PointerEvent('pointerleave'));
    await fixture.whenStable();
    expect(fixture.componentInstance.control.value).toBe(2.5);
    expect(fixture.componentInstance.control.touched).toBe(true);
    expect(fixture.componentInstance.changes).toEqual([2.5]);
    expect(row.getAttribute('aria-label')).toBe('Rating: 2.5 out of 5 stars');
  });

  it('moves the preview with the keys and commits with Enter', async () => {
    const { fixture, row } = await mount();
    const key = (k: string) => row.dispatchEvent(new KeyboardEvent('keydown', { key: k }));
    row.dispatchEvent(new FocusEvent('focus'));
    key('ArrowRight');
    key('ArrowUp');
    await fixture.whenStable();
    expect(row.getAttribute('aria-label')).toBe('Rating: 4 out of 5 stars');
    key('End');
    key('ArrowRight');
    key('Enter');
    expect(fixture.componentInstance.control.value).toBe(5);
    key('Home');
    key('ArrowLeft');
    key(' ');
    expect(fixture.componentInstance.control.value).toBe(0);
  });

  it('does nothing while read-only or disabled', async () => {
    const { fixture, row } = await mount();
    fixture.componentInstance.readonly.set(true);
    await fixture.whenStable();
    row.dispatchEvent(new PointerEvent('pointerdown', { clientX: 100 }));
    fixture.componentInstance.readonly.set(false);
    fixture.componentInstance.control.disable();
    await fixture.whenStable();
    row.dispatchEvent(new KeyboardEvent('keydown', { key: 'End' }));
    row.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    expect(fixture.componentInstance.control.value).toBe(3);
    expect(fixture.componentInstance.changes).toEqual([]);
  });
});
