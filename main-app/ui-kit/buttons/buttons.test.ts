import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { beforeEach, describe, expect, it } from 'vitest';

import { provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { ZelIcon } from '../icons/icon';
import { ZelButton } from './button';
import { ZelIconButton } from './icon-button';
import { ZelLinkButton } from './link-button';
import { ZelColorCircle } from './color-circle';

@Component({
  imports: [ZelButton, ZelIconButton],
  template: `
    <div (click)="parentClicks = parentClicks + 1">
      <zel-button
        label="COMMON-BTN-CANCEL"
        icon="add"
        color="error"
        size="large"
        appearance="primary"
        [disabled]="disabled()"
        (click)="clicks = clicks + 1"
      />
      <zel-icon-button icon="close" [disabled]="disabled()" (click)="iconClicks = iconClicks + 1" />
    </div>
  `,
})
class ButtonHost {
  readonly disabled = signal(false);
  clicks = 0;
  iconClicks = 0;
  parentClicks = 0;
}

const clickEvent = () => new MouseEvent('click', { bubbles: true, cancelable: true });

describe('buttons', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts();
  });

  it('draws one native button with the class vocabulary, the icon and the translated label', async () => {
    const fixture = TestBed.createComponent(ButtonHost);
    await fixture.whenStable();
    const button = (fixture.nativeElement as HTMLElement).querySelector('zel-button button')!;
    expect(Array.from(button.classList).sort()).toEqual(['appearance-primary', 'color-error', 'size-large', 'zel-btn']);
    expect(button.getAttribute('type')).toBe('button');
    expect(button.querySelector('zel-icon .material-icons')?.textContent).toBe('add');
    expect(button.textContent).toContain('Cancel');
  });

  it.each([
    { disabled: false, clicks: 1 },
    { disabled: true, clicks: 0 },
  ])('stops every click; emits only while enabled (disabled: $disabled)', async ({ disabled, clicks }) => {
    const fixture = TestBed.createComponent(ButtonHost);
    fixture.componentInstance.disabled.set(disabled);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const event = clickEvent();
    root.querySelector('zel-button button')!.dispatchEvent(event);
    root.querySelector('zel-icon-button button')!.dispatchEvent(clickEvent());
    expect(fixture.componentInstance.clicks).toBe(clicks);
    expect(fixture.componentInstance.iconClicks).toBe(clicks);
    expect(fixture.componentInstance.parentClicks).toBe(0);
    expect(event.defaultPrevented).toBe(true);
    expect(root.querySelector('zel-button')!.classList.contains('disabled')).toBe(disabled);
  });

  it('focus() focuses the native button', async () => {
    const fixture = TestBed.createComponent(ZelButton);
    await fixture.whenStable();
    fixture.componentInstance.focus();
    expect(document.activeElement).toBe((fixture.nativeElement as HTMLElement).querySelector('button'));
  });
});

@Component({
  imports: [ZelIcon, ZelLinkButton, ZelColorCircle],
  template: `
    <zel-icon icon="foosball" />
    <zel-icon icon="settings" />
    <zel-icon icon="home" [filled]="true" />
    <a zelLinkButton [hoverEffect]="hover()">link</a>
    <button zelColorCircle color="red">x</button>
  `,
})
class IconHost {
  readonly hover = signal(false);
}

describe('icons, link buttons and colour circles', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));

  it('draws table pictures as vectors and every other name as a font ligature', async () => {
    const fixture = TestBed.createComponent(IconHost);
    await fixture.whenStable();
    const icons = (fixture.nativeElement as HTMLElement).querySelectorAll('zel-icon');
    expect(icons[0].querySelector('svg.zel-svg-icon')?.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(icons[1].querySelector('svg')?.getAttribute('viewBox')).toBe('0 -960 960 960');
    const ligature = icons[2].querySelector('span')!;
    expect(ligature.className).toBe('material-icons filled');
    expect(ligature.textContent).toBe('home');
  });

  it('keeps the class hover exactly while hoverEffect is true and colours the circle', async () => {
    const fixture = TestBed.createComponent(IconHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const link = root.querySelector('a')!;
    expect(link.classList.contains('hover')).toBe(false);
    fixture.componentInstance.hover.set(true);
    await fixture.whenStable();
    expect(link.classList.contains('hover')).toBe(true);
    const circle = root.querySelector('button[zelColorCircle]')!;
    expect(Array.from(circle.classList)).toEqual(expect.arrayContaining(['zel-color-circle', 'bg-modi-red']));
  });
});
