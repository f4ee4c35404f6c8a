import { Injectable, inject } from '@angular/core';
import type { ISignUpResult } from 'amazon-cognito-identity-js';

import { AppLogger } from '@zel/engine';

import { CognitoService } from './cognito.service';

/** Registration, confirmation codes and the password reset. */
@Injectable({ providedIn: 'root' })
export class CognitoUserRegistrationService {
  private readonly log = AppLogger.get('CognitoUserRegistrationService');
  private readonly cognito = inject(CognitoService);

  async registerUser(username: string, email: string, password: string): Promise<ISignUpResult | undefined> {
    this.log.debug('user name is ' + username);
    const [pool, { CognitoUserAttribute }] = await Promise.all([
      this.cognito.getUserPool(),
      import('amazon-cognito-identity-js'),
    ]);
    const attributes = [new CognitoUserAttribute({ Name: 'email', Value: email })];
    return new Promise((resolve, reject) => {
      pool.signUp(username, password, attributes, [], (err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  /** Confirms with alias creation forced: the e-mail alias moves to this account. */
  async confirmRegistration(username: string, code: string): Promise<unknown> {
    const user = await this.cognito.newUser(username);
    return new Promise((resolve, reject) => {
      user.confirmRegistration(code, true, (err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  async resendCode(username: string): Promise<unknown> {
    const user = await this.cognito.newUser(username);
    return new Promise((resolve, reject) => {
      user.resendConfirmationCode((err, result) => (err ? reject(err) : resolve(result)));
    });
  }

  async forgotPassword(username: string): Promise<unknown> {
    const user = await this.cognito.newUser(username);
    return new Promise((resolve, reject) => {
      user.forgotPassword({ onSuccess: resolve, onFailure: reject });
    });
  }

  async confirmPassword(username: string, code: string, password: string): Promise<unknown> {
    const user = await this.cognito.newUser(username);
    return new Promise((resolve, reject) => {
      user.confirmPassword(code, password, { onSuccess: resolve, onFailure: reject });
    });
  }
}
