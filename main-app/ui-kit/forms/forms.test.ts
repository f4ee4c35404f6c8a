import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { beforeEach, describe, expect, it } from 'vitest';

import { provideKitTesting, useKitTexts } from '../testing/kit-testing';
import { ZelCheckbox } from './checkbox';
import { ZelLengthError, ZelLengthLimit } from './paste-limit';
import { ZelRadioGroup, RadioOption } from './radio-group';
import { safariAutocompleteFix } from './safari-autocomplete-fix';
import { ZelTextarea } from './textarea';
import { ZelTextField } from './text-field';

@Component({
  imports: [ReactiveFormsModule, ZelTextField, ZelTextarea],
  template: `
    <zel-text-field label="Last name" [formControl]="control()" />
    <form [formGroup]="group"><zel-textarea formControlName="notes" /></form>
  `,
})
class FieldHost {
  readonly control = signal(new FormControl('', Validators.required));
  readonly group = new FormGroup({ notes: new FormControl('x', Validators.minLength(3)) });
}

@Component({
  imports: [ZelLengthLimit, ZelLengthError],
  template: `
    <input class="search" zelLengthLimit #searchLimit="zelLengthLimit" />
    <zel-length-error class="search-error" [limit]="searchLimit" />
    <textarea zelLengthLimit="5000" #noteLimit="zelLengthLimit"></textarea>
    <zel-length-error class="note-error" [limit]="noteLimit" />
  `,
})
class PlainFieldHost {}

const type = (input: HTMLInputElement | HTMLTextAreaElement, text: string) => {
  input.value = text;
  input.dispatchEvent(new Event('input'));
};

describe('self-binding form controls', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts();
  });

  async function mount() {
    const fixture = TestBed.createComponent(FieldHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return {
      fixture,
      root,
      input: () => root.querySelector('zel-text-field input') as HTMLInputElement,
      error: () => root.querySelector('zel-text-field mat-error')?.textContent?.trim() ?? '',
    };
  }

  it('shares the page control object: value and validity live there', async () => {
    const { fixture, input } = await mount();
    const control = fixture.componentInstance.control();
    type(input(), 'Meyer');
    expect(control.value).toBe('Meyer');
    control.setValue('Schulz');
    await fixture.whenStable();
    expect(input().value).toBe('Schulz');
    control.disable();
    await fixture.whenStable();
    expect(input().disabled).toBe(true);
  });

  it('limits a text field to 200 and a text area to 5,000 characters; a longer paste is refused whole', async () => {
    const { fixture, root, input, error } = await mount();
    const textarea = root.querySelector('zel-textarea textarea') as HTMLTextAreaElement;
    expect([input().getAttribute('maxlength'), textarea.getAttribute('maxlength')]).toEqual(['200', '5000']);
    const paste = (target: HTMLInputElement | HTMLTextAreaElement, text: string) => {
      const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
      Object.defineProperty(event, 'clipboardData', { value: { getData: () => text } });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    type(input(), 'Meyer');
    input().setSelectionRange(5, 5);
    expect(paste(input(), 'x'.repeat(195))).toBe(false);
    expect(paste(input(), 'x'.repeat(196))).toBe(true);
    await fixture.whenStable();
    expect(input().value).toBe('Meyer');
    expect(fixture.componentInstance.control().errors).toEqual({
      maxlength: { requiredLength: 200, actualLength: 201 },
    });
    expect(error()).toBe('The maximum length is exceeded');
    // replacing a selection counts only what stays
    input().setSelectionRange(0, 5);
    expect(paste(input(), 'x'.repeat(200))).toBe(false);
    textarea.setSelectionRange(0, 0);
    expect(paste(textarea, 'y'.repeat(5000))).toBe(true);
    expect(fixture.componentInstance.group.controls.notes.hasError('maxlength')).toBe(true);
  });

  it('refuses an overlong paste into a plain input whole and shows the field error until the next input', async () => {
    const fixture = TestBed.createComponent(PlainFieldHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const search = root.querySelector('input.search') as HTMLInputElement;
    const note = root.querySelector('textarea') as HTMLTextAreaElement;
    const text = (selector: string) => root.querySelector(selector)!.textContent!.trim();
    const paste = (target: HTMLInputElement | HTMLTextAreaElement, pasted: string) => {
      const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
      Object.defineProperty(event, 'clipboardData', { value: { getData: () => pasted } });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect([search.getAttribute('maxlength'), note.getAttribute('maxlength')]).toEqual(['200', '5000']);
    type(search, 'Mey');
    search.setSelectionRange(3, 3);
    expect(paste(search, 'x'.repeat(197))).toBe(false);
    await fixture.whenStable();
    expect(text('.search-error')).toBe('');
    expect(paste(search, 'x'.repeat(198))).toBe(true);
    await fixture.whenStable();
    expect(search.value).toBe('Mey');
    expect(text('.search-error')).toBe('The maximum length is exceeded');
    expect(search.getAttribute('aria-invalid')).toBe('true');
    type(search, 'Meyer');
    await fixture.whenStable();
    expect(text('.search-error')).toBe('');
    expect(search.hasAttribute('aria-invalid')).toBe(false);
    note.setSelectionRange(0, 0);
    expect(paste(note, 'y'.repeat(5001))).toBe(true);
    await fixture.whenStable();
    expect([note.value, text('.note-error')]).toEqual(['', 'The maximum length is exceeded']);
  });

  it('shows the required text only once the control is dirty, not after focus and blur', async () => {
    const { fixture, root, input, error } = await mount();
    input().dispatchEvent(new Event('focus'));
    input().dispatchEvent(new Event('blur'));
    await fixture.whenStable();
    expect(fixture.componentInstance.control().touched).toBe(true);
    expect(error()).toBe('');
    type(input(), 'a');
    type(input(), '');
    await fixture.whenStable();
    expect(error()).toBe('This field is required');
    expect(root.querySelector('zel-text-field mat-form-field')!.classList.contains('mat-form-field-invalid')).toBe(
      true,
    );
  });

  it('fills {chars} from the error value and takes the first non-empty text', async () => {
    const { fixture, error } = await mount();
    const control = fixture.componentInstance.control();
    control.setValidators(() => ({ unknownRule: true, slugInvalidCharacters: { chars: '?#' } }));
    useKitTexts({ en: { 'COMMON-FORM_ERRORS-unknownRule': '' } });
    control.markAsDirty();
    control.updateValueAndValidity();
    await fixture.whenStable();
    expect(error()).toBe('Not allowed in a URL and will be removed: ?#');
  });

  it('follows a replaced control from the next change detection on', async () => {
    const { fixture, input } = await mount();
    const replacement = new FormControl('new value', Validators.required);
    fixture.componentInstance.control.set(replacement);
    await fixture.whenStable();
    expect(input().value).toBe('new value');
    type(input(), 'edited');
    expect(replacement.value).toBe('edited');
  });

  it('binds through a control name as well and follows the language', async () => {
    const { fixture, root } = await mount();
    const textarea = root.querySelector('zel-textarea textarea') as HTMLTextAreaElement;
    expect(textarea.value).toBe('x');
    type(textarea, 'ab');
    await fixture.whenStable();
    expect(fixture.componentInstance.group.value.notes).toBe('ab');
    expect(root.querySelector('zel-textarea mat-error')?.textContent?.trim()).toBe('The minimum length is not reached');
  });

  it('translates the label and passes it through safariAutocompleteFix', async () => {
    const { root } = await mount();
    expect(root.querySelector('zel-text-field mat-label')?.textContent).toBe('L\u0430st\u00a0name');
  });
});

describe('safariAutocompleteFix', () => {
  it.each([
    ['Last name', 'L\u0430st\u00a0name'],
    ['Vor Nome', 'Vor\u00a0Nome'],
    ['', ''],
    [undefined, ''],
  ])('%j gives %j', (text, expected) => expect(safariAutocompleteFix(text)).toBe(expected));
});

@Component({
  imports: [ReactiveFormsModule, ZelCheckbox, ZelRadioGroup],
  template: `
    <zel-checkbox id="bound" label="COMMON-BTN-CLOSE" explanation="More" [formControl]="check" />
    <zel-checkbox id="alone" [checked]="checked()" />
    <zel-radio-group [formControl]="choice" [options]="options"><span class="extra">extra</span></zel-radio-group>
  `,
})
class ChoiceHost {
  readonly check = new FormControl(false);
  readonly checked = signal<boolean | undefined>(undefined);
  readonly choice = new FormControl<string | null>(null);
  readonly options: RadioOption[] = [
    { label: 'A', value: 'a' },
    { label: 'B', value: 'b', explanation: 'About B', additionalElement: true },
  ];
}

describe('checkbox and radio group', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts();
  });

  it('toggles from the label area and marks the control dirty and touched, unless disabled', async () => {
    const fixture = TestBed.createComponent(ChoiceHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const label = root.querySelector('#bound .zel-checkbox-label') as HTMLElement;
    expect(label.textContent).toContain('Close');
    expect(label.textContent).toContain('More');
    label.click();
    const control = fixture.componentInstance.check;
    expect([control.value, control.dirty, control.touched]).toEqual([true, true, true]);
    control.disable();
    label.click();
    expect(control.value).toBe(true);
  });

  it('keeps a private control that follows checked without a host control', async () => {
    const fixture = TestBed.createComponent(ChoiceHost);
    await fixture.whenStable();
    const input = () =>
      (fixture.nativeElement as HTMLElement).querySelector('#alone input[type=checkbox]') as HTMLInputElement;
    expect(input().checked).toBe(false);
    fixture.componentInstance.checked.set(true);
    await fixture.whenStable();
    expect(input().checked).toBe(true);
  });

  it('sets the option value from its label area and shows projected content under the marked option', async () => {
    const fixture = TestBed.createComponent(ChoiceHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const labels = root.querySelectorAll('.zel-radio-label');
    (labels[1] as HTMLElement).click();
    expect(fixture.componentInstance.choice.value).toBe('b');
    expect(fixture.componentInstance.choice.dirty).toBe(true);
    expect(labels[1].textContent).toContain('About B');
    const extra = root.querySelector('.zel-radio-additional .extra');
    expect(extra?.closest('.zel-radio-additional')?.previousElementSibling?.textContent).toContain('B');
  });
});
