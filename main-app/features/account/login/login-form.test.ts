import { FormControl, FormGroup, Validators } from '@angular/forms';
import { describe, expect, it } from 'vitest';

import { passwordRepeatValidator, usernameValidator } from './login-form-rules';
import { requestedView } from './login-page.component';

describe('sign-up user name rule', () => {
  it.each([
    ['a b', { username: true }],
    ['a\tb', { username: true }],
    ['a\u0007b', { username: true }],
    ['a.b', null],
    ['  ada  ', null],
    ['Zoë+1€', null],
    ['', null],
  ])('%j -> %j', (value, errors) => {
    expect(usernameValidator(new FormControl(value))).toEqual(errors);
  });
});

describe('repeat password rule', () => {
  function form() {
    return new FormGroup(
      {
        password: new FormControl('', [Validators.required, Validators.minLength(8)]),
        passwordRepeat: new FormControl('', [Validators.required]),
      },
      { validators: passwordRepeatValidator('password', 'passwordRepeat') },
    );
  }

  it('marks only the repeat field and clears the mismatch once both agree', () => {
    const f = form();
    f.setValue({ password: 'password1', passwordRepeat: 'password2' });
    expect(f.controls.passwordRepeat.errors).toEqual({ passwordMismatch: true });
    expect(f.controls.password.errors).toBeNull();
    f.controls.password.setValue('password2');
    expect(f.controls.passwordRepeat.errors).toBeNull();
    expect(f.valid).toBe(true);
  });

  it('keeps the repeat field other errors beside the mismatch', () => {
    const f = form();
    f.setValue({ password: 'password1', passwordRepeat: '' });
    expect(f.controls.passwordRepeat.errors).toEqual({ required: true, passwordMismatch: true });
    f.controls.password.setValue('');
    expect(f.controls.passwordRepeat.errors).toEqual({ required: true });
  });

  it('a 7-character password fails the minimum length', () => {
    const f = form();
    f.setValue({ password: '1234567', passwordRepeat: '1234567' });
    expect(f.controls.password.errors).toEqual({ minlength: { requiredLength: 8, actualLength: 7 } });
    f.controls.password.setValue('12345678');
    f.controls.passwordRepeat.setValue('12345678');
    expect(f.valid).toBe(true);
  });
});

describe('the view query parameter', () => {
  it.each([
    ['signup', '', 'signup'],
    ['login', '', 'login'],
    ['forgot', '', 'forgot'],
    ['verify', '', undefined],
    ['confirm', '', undefined],
    ['newPassword', '', undefined],
    ['verify', 'ada', 'verify'],
    ['newPassword', 'ada', 'newPassword'],
    ['admin', 'ada', undefined],
    [null, '', undefined],
  ])('view=%s with pending %j -> %s', (view, pending, expected) => {
    expect(requestedView(view, pending)).toBe(expected);
  });
});
