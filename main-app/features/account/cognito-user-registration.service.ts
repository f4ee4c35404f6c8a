import { Injectable, inject } from '@angular/core';
import { CognitoUserAttribute, type ISignUpResult } from 'amazon-cognito-identity-js';

import { AppLogger } from '@zel/engine';

import { CognitoService } from './cognito.service';

/** Registration, confirmation codes and the password reset. */
@Injectable({ providedIn: 'root' })
export class CognitoUserRegistrationService {
  private readonly log = AppLogger.get('CognitoUserRegistrationService');
  private readonly cognito = inject(CognitoService);

  registerUser(username: string, email: string, password: string): Promise<ISignUpResult | undefined> {
    this.log.debug('user name is ' + username);
    const attributes = [new CognitoUserAttribute({ Name: 'email', Value: email })];
    return new Promise((resolve, reject) => {
      this.cognito
        .getUserPool()
        .signUp(username, password, attributes, [], (err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  /** Confirms with alias creation forced: the e-mail alias moves to this account. */
  confirmRegistration(username: string, code: string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.cognito
        .newUser(username)
        .confirmRegistration(code, true, (err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  resendCode(username: string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.cognito.newUser(username).resendConfirmationCode((err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  forgotPassword(username: string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.cognito.newUser(username).forgotPassword({ onSuccess: resolve, onFailure: reject });
    });
  }

  confirmPassword(username: string, code: string, password: string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      this.cognito.newUser(username).confirmPassword(code, password, { onSuccess: resolve, onFailure: reject });
    });
  }
}
