// The kit's form controls do not copy values: they share the form control of
// the form-control directive on their own host element. The directive gets an
// accessor whose hooks do nothing, and the inner native control is bound to the
// very same control object (value, validity, dirty/touched, disabled).
import { AfterContentChecked, DestroyRef, Directive, DoCheck, OnInit, inject, signal } from '@angular/core';
import { AbstractControl, ControlValueAccessor, FormControl, NgControl } from '@angular/forms';
import { ErrorStateMatcher } from '@angular/material/core';
import { TranslateService } from '@ngx-translate/core';
import { Subscription } from 'rxjs';

import { safeInstant } from './safe-instant';

/** Error state exactly while the control is invalid and dirty (touched alone shows nothing). */
export const dirtyErrorStateMatcher: ErrorStateMatcher = {
  isErrorState: (control: AbstractControl | null) => !!control && control.invalid && control.dirty,
};

/** Prefix of the translation keys of form errors; the validator's key follows. */
export const FORM_ERROR_KEY_PREFIX = 'COMMON-FORM_ERRORS-';

/**
 * The text of the first error of `control` whose translation is not empty;
 * empty unless the control is invalid. With `withParams` an error value that
 * is an object is passed as the translation's parameters.
 */
export function formErrorText(control: AbstractControl, translate: TranslateService, withParams: boolean): string {
  if (control.status !== 'INVALID' || !control.errors) return '';
  for (const [key, value] of Object.entries(control.errors)) {
    const params = withParams && value !== null && typeof value === 'object' ? (value as object) : undefined;
    const text = safeInstant(translate, FORM_ERROR_KEY_PREFIX + key, params);
    if (text) return text;
  }
  return '';
}

@Directive()
export abstract class SelfBoundControl<T = unknown>
  implements ControlValueAccessor, OnInit, DoCheck, AfterContentChecked
{
  /** The form-control directive on this very element, if any. */
  protected readonly ngControl = inject(NgControl, { self: true, optional: true });
  /** Used only while no host control exists. */
  protected readonly privateControl = new FormControl<T | null>(null);
  /** The control object the inner native control is bound to. */
  readonly control = signal<FormControl<T | null>>(this.privateControl);
  /** Counts the bound control's status changes, so views can follow them. */
  protected readonly statusTick = signal(0);

  private statusSubscription?: Subscription;

  constructor() {
    if (this.ngControl) this.ngControl.valueAccessor = this;
    this.follow(this.privateControl);
    inject(DestroyRef).onDestroy(() => this.statusSubscription?.unsubscribe());
  }

  writeValue(): void {}
  registerOnChange(): void {}
  registerOnTouched(): void {}
  setDisabledState(): void {}

  ngOnInit(): void {
    if (!this.ngControl) this.controlBound(this.privateControl);
    this.rebind();
  }
  ngDoCheck(): void {
    this.rebind();
  }
  ngAfterContentChecked(): void {
    this.rebind();
  }

  /** Binds to the host directive's current control when the page replaced it. */
  private rebind(): void {
    const hostControl = this.ngControl?.control as FormControl<T | null> | null | undefined;
    if (!hostControl || hostControl === this.control()) return;
    this.control.set(hostControl);
    this.follow(hostControl);
    this.controlBound(hostControl);
  }

  private follow(control: FormControl<T | null>): void {
    this.statusSubscription?.unsubscribe();
    this.statusSubscription = control.events.subscribe(() => this.statusTick.update((n) => n + 1));
    this.statusTick.update((n) => n + 1);
  }

  /** Called whenever a new host control is bound. */
  protected controlBound(_control: FormControl<T | null>): void {}
}
