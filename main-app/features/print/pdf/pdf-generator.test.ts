import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, loggerDisplayName, type LogObject } from '@zel/engine';
import { PdfGeneratorService } from './pdf-generator.service';
import type { PdfDocument } from './pdf-model';

const logged: Array<{ level: string; text: string }> = [];
AppLogger.attachTransport((record: LogObject) => {
  if (record._meta.name === loggerDisplayName('PdfGeneratorService'))
    logged.push({ level: record._meta.logLevelName, text: String(record['0']) });
});

// The first test loads the generator: seconds on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

const DOC: PdfDocument = { content: [{ text: 'Spring Cup' }] };

/** A tab as window.open returns it: its address is set when the PDF is ready. */
function fakeTab() {
  return { location: { href: '' }, close: vi.fn() };
}

describe('PdfGeneratorService', () => {
  let service: PdfGeneratorService;
  let tab: ReturnType<typeof fakeTab>;
  let open: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    logged.length = 0;
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    tab = fakeTab();
    open = vi.fn(() => tab);
    vi.spyOn(window, 'open').mockImplementation(open as never);
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:pdf-1');
    service = TestBed.inject(PdfGeneratorService);
  });
  afterEach(() => {
    delete window.__ZEL_DESKTOP__;
    delete window.__zelInvoke;
    vi.restoreAllMocks();
  });

  it('opens the tab in the same turn as the call and fills it with the PDF when it is ready', async () => {
    let ready!: (doc: PdfDocument) => void;
    const pending = service.openPdf(new Promise<PdfDocument>((resolve) => (ready = resolve)));
    expect(open).toHaveBeenCalledExactlyOnceWith('', '_blank');
    expect(tab.location.href).toBe('');
    ready(DOC);
    await pending;
    expect(tab.location.href).toBe('blob:pdf-1');
    // The generator may make addresses of its own while it loads: one of the PDF's.
    const blobs = vi.mocked(URL.createObjectURL).mock.calls.map(([blob]) => blob as Blob);
    expect(blobs.filter((blob) => blob.type === 'application/pdf')).toHaveLength(1);
    expect(logged).toEqual([]);
  });

  it('logs "Failed to generate PDF" and closes the tab when the document cannot be made', async () => {
    await service.openPdf(Promise.reject(new Error('no data')));
    await service.openPdf({ content: [{ table: { body: 'not rows' } }] } as unknown as PdfDocument);
    expect(logged).toEqual([
      { level: 'ERROR', text: 'Failed to generate PDF' },
      { level: 'ERROR', text: 'Failed to generate PDF' },
    ]);
    expect(tab.close).toHaveBeenCalledTimes(2);
  });

  it('saves the PDF through the save dialog in the desktop host and opens no tab', async () => {
    const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
    window.__ZEL_DESKTOP__ = Object.freeze({ sport: 'table_soccer', updates: true });
    window.__zelInvoke = async (command, args = {}) => {
      calls.push({ command, args });
      return command === 'dialog:save' ? '/home/user/Cup.pdf' : null;
    };
    await service.openPdf(DOC, 'Spring_Cup_Stage_1_Score_sheets.pdf');
    expect(open).not.toHaveBeenCalled();
    expect(calls.map((c) => c.command)).toEqual(['dialog:save', 'fs:write_file']);
    expect(calls[0].args).toEqual({ defaultPath: 'Spring_Cup_Stage_1_Score_sheets.pdf' });
    expect(atob(String(calls[1].args['data'])).slice(0, 5)).toBe('%PDF-');
  });

  it('saves the PDF as a download when the browser gives no tab', async () => {
    open.mockReturnValue(null);
    const clicks: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this.download);
    });
    await service.openPdf(DOC, 'Cup.pdf');
    expect(clicks).toEqual(['Cup.pdf']);
    expect(logged).toEqual([]);
  });
});
