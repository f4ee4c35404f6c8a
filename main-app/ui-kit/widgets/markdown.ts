import { ChangeDetectionStrategy, Component, SecurityContext, computed, inject, input } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { DomSanitizer } from '@angular/platform-browser';
import { TranslateService } from '@ngx-translate/core';
import { Marked, type MarkedExtension, type Tokens } from 'marked';
import { merge, scan, startWith } from 'rxjs';

import { safeInstant } from '../forms/safe-instant';

const escapeAttribute = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** Addresses that would run code; their links are written as plain text. */
const SCRIPT_ADDRESS = /^\s*(javascript|vbscript|data):/i;

let markdown: Marked | undefined;

/** The kit's markdown renderer, made on first use. */
function markdownRenderer(): Marked {
  markdown ??= new Marked({ async: false, gfm: true, breaks: false }, { renderer: linkRenderer });
  return markdown;
}

const linkRenderer = {
  link(this: { parser: { parseInline(tokens: Tokens.Link['tokens']): string } }, token: Tokens.Link): string {
    const text = this.parser.parseInline(token.tokens);
    if (SCRIPT_ADDRESS.test(token.href)) return text;
    const title = token.title || token.text;
    return (
      `<a href="${escapeAttribute(token.href)}" target="_blank" rel="noopener noreferrer"` +
      ` title="${escapeAttribute(title)}">${text}</a>`
    );
  },
} satisfies MarkedExtension['renderer'];

/** Markdown to HTML; every single line break becomes a line-break tag. The result is not yet sanitised. */
export function renderMarkdown(text: string | null | undefined): string {
  if (!text) return '';
  const withBreaks = text.replace(/(?<!\n)\n(?!\n)/g, '<br>\n');
  return markdownRenderer().parse(withBreaks) as string;
}

/** Markdown text (by default a translation key), sanitised before it reaches the page. */
@Component({
  selector: 'zel-markdown',
  host: { class: 'zel-markdown', '[innerHTML]': 'html()' },
  template: '',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelMarkdown {
  readonly text = input<string | null | undefined>(undefined);
  readonly doTranslate = input(true);
  readonly translateParams = input<Record<string, unknown> | undefined>(undefined);

  private readonly translate = inject(TranslateService);
  private readonly sanitizer = inject(DomSanitizer);
  private readonly languageTick = toSignal(
    merge(this.translate.onLangChange, this.translate.onTranslationChange).pipe(
      scan((n) => n + 1, 0),
      startWith(0),
    ),
  );

  protected readonly html = computed(() => {
    this.languageTick();
    const text = this.text();
    const source = this.doTranslate() ? safeInstant(this.translate, text, this.translateParams()) : text;
    return this.sanitizer.sanitize(SecurityContext.HTML, renderMarkdown(source)) ?? '';
  });
}
