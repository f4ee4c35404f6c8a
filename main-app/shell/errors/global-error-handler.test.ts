import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, CoreError, type LogObject } from '@zel/engine';
import { SnackBarService } from '../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { ZEL_ERROR_REPORT_HANDLER } from './error-report-handler';
import { GlobalErrorHandler, isDisplayScreenRoute, uncaughtErrorMessage } from './global-error-handler';
import { LastErrorService } from './last-error.service';

const logged: LogObject[] = [];
AppLogger.attachTransport((record) => {
  if (record._meta.name?.startsWith('[GlobalErrorHandler]')) logged.push(record);
});

function setUp(report?: { openReport: () => void } | 'throws') {
  const providers: unknown[] = [
    provideKitTesting(),
    provideRouter([]),
    { provide: ErrorHandler, useClass: GlobalErrorHandler },
  ];
  if (report === 'throws') {
    providers.push({
      provide: ZEL_ERROR_REPORT_HANDLER,
      useFactory: () => {
        throw new Error('no report here');
      },
    });
  } else if (report) providers.push({ provide: ZEL_ERROR_REPORT_HANDLER, useValue: report });
  TestBed.configureTestingModule({ providers: providers as never[] });
  useKitTexts({ en: { 'ZEL_CORE-TEST': 'Round {n} is full' } });
  const errToast = vi.spyOn(TestBed.inject(SnackBarService), 'errToast');
  const handler = TestBed.inject(ErrorHandler) as GlobalErrorHandler;
  return { handler, errToast };
}

beforeEach(() => {
  logged.length = 0;
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

describe('uncaughtErrorMessage', () => {
  const translate = { instant: (key: string, params?: object) => `${key}:${JSON.stringify(params)}` };
  it.each([
    { name: 'CoreError', error: new CoreError('ZEL_CORE-X', { n: 2 }), text: 'ZEL_CORE-X:{"n":2}' },
    { name: 'Error', error: new TypeError('bad type'), text: 'bad type' },
    { name: 'ErrorEvent', error: new ErrorEvent('error', { message: 'script broke' }), text: 'script broke' },
    { name: 'string', error: 'boom', text: 'boom' },
    { name: 'empty string', error: '', text: 'An unknown error occurred' },
    { name: 'object', error: {}, text: 'An unknown error occurred' },
    { name: 'undefined', error: undefined, text: 'An unknown error occurred' },
  ])('$name gives $text', ({ error, text }) => {
    expect(uncaughtErrorMessage(error, translate)).toBe(text);
  });
});

describe('isDisplayScreenRoute', () => {
  it.each([
    ['/display', true],
    ['/display?x=1', true],
    ['/display/brasquel/zel:abc', true],
    ['/display/edit', false],
    ['/display/standalone-editor', false],
    ['/', false],
    ['/zel:abc/display', false],
  ])('%s: %s', (url, screen) => expect(isDisplayScreenRoute(url)).toBe(screen));
});

describe('GlobalErrorHandler', () => {
  it('records, logs once and toasts once with the report action, which opens the report', async () => {
    const openReport = vi.fn();
    const { handler, errToast } = setUp({ openReport });
    const error = new Error('kaputt');
    handler.handleError(error);
    const last = TestBed.inject(LastErrorService).lastError()!;
    expect(last).toMatchObject({ name: 'Error', message: 'kaputt', url: location.href });
    expect(last.stack).toBe(error.stack!.slice(0, 4000));
    expect(logged).toHaveLength(1);
    expect(logged[0]['0']).toBe('kaputt');
    expect(logged[0]['1']).toBe(last.stack);
    expect(errToast).toHaveBeenCalledTimes(1);
    const [message, , options] = errToast.mock.calls[0];
    expect(message).toBe('kaputt');
    expect(options?.action?.label).toBe('COMMON-BTN-REPORT_ERROR');
    options!.action!.onAction();
    await Promise.resolve();
    await Promise.resolve();
    expect(openReport).toHaveBeenCalledTimes(1);
  });

  it('translates a CoreError and logs the name when there is no stack', () => {
    const { handler, errToast } = setUp();
    const error = new CoreError('ZEL_CORE-TEST', { n: 3 });
    error.stack = undefined;
    handler.handleError(error);
    expect(errToast).toHaveBeenCalledWith('Round 3 is full');
    expect(logged[0]['1']).toBe('CoreError');
  });

  it('shows the default toast without a report handler, and warns when resolving it fails', () => {
    const { handler, errToast } = setUp('throws');
    const warn = vi.spyOn(AppLogger.get('GlobalErrorHandler'), 'warn');
    handler.handleError('boom');
    expect(warn).toHaveBeenCalledWith('Could not resolve the error report handler: no report here');
    expect(errToast).toHaveBeenCalledWith('boom');
  });

  it('shows no toast on a display screen, but does on its editors', async () => {
    const { handler, errToast } = setUp();
    const router = TestBed.inject(Router);
    vi.spyOn(router, 'url', 'get').mockReturnValue('/display');
    handler.handleError('on screen');
    expect(errToast).not.toHaveBeenCalled();
    expect(TestBed.inject(LastErrorService).lastError()?.message).toBe('on screen');
    expect(logged).toHaveLength(1);
    vi.spyOn(router, 'url', 'get').mockReturnValue('/display/edit');
    handler.handleError('in editor');
    expect(errToast).toHaveBeenCalledTimes(1);
  });

  it('takes window errors and unhandled rejections, and cancels their default reporting', () => {
    const { errToast } = setUp();
    const rejection = new Event('unhandledrejection', { cancelable: true }) as PromiseRejectionEvent;
    Object.defineProperty(rejection, 'reason', { value: 'rejected text' });
    window.dispatchEvent(rejection);
    expect(rejection.defaultPrevented).toBe(true);
    const empty = new Event('unhandledrejection', { cancelable: true });
    Object.defineProperty(empty, 'reason', { value: '' });
    window.dispatchEvent(empty);
    const errorEvent = new ErrorEvent('error', {
      message: 'from script',
      error: new RangeError('range'),
      cancelable: true,
    });
    window.dispatchEvent(errorEvent);
    expect(errorEvent.defaultPrevented).toBe(true);
    expect(errToast.mock.calls.map((c) => c[0])).toEqual(['rejected text', 'An unknown error occurred', 'range']);
    expect(logged).toHaveLength(3);
  });

  it('writes a failure while handling to the console only', () => {
    const { handler } = setUp();
    vi.spyOn(TestBed.inject(LastErrorService), 'record').mockImplementation(() => {
      throw new Error('recorder broke');
    });
    expect(() => handler.handleError(new Error('first'))).not.toThrow();
    expect(console.error).toHaveBeenCalledWith(
      'GlobalErrorHandler failed while handling an error:',
      expect.objectContaining({ message: 'recorder broke' }),
      expect.objectContaining({ message: 'first' }),
    );
    expect(logged).toHaveLength(0);
  });
});
