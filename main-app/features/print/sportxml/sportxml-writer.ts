// Serialises one result document: XML declaration, the document type "sport"
// with the system identifier "sport.dtd", two-space indentation.
import type { SportXMLElement } from './sportxml-model';

type XMLBuilderModule = typeof import('./xmlbuilder2-library');
type Builder = ReturnType<XMLBuilderModule['create']>;

let loading: Promise<XMLBuilderModule['create']> | undefined;

/** The XML library, loaded on first use (it is large and only exports need it). */
function loadCreate(): Promise<XMLBuilderModule['create']> {
  loading ??= import('./xmlbuilder2-library').then((m) => {
    const mod = m as XMLBuilderModule & { default?: XMLBuilderModule };
    return mod.create ?? mod.default!.create;
  });
  return loading;
}

// What XML 1.0 cannot carry: C0 controls other than tab, line feed and carriage
// return, U+FFFE, U+FFFF and unpaired surrogates. Such characters are dropped.
const NOT_XML =
  // eslint-disable-next-line no-control-regex -- the control characters XML 1.0 forbids are what this drops
  /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlSafeText(value: string): string {
  return value.replace(NOT_XML, '');
}

export class SportXMLWriter {
  constructor(private readonly tree: SportXMLElement) {}

  /** The document text. */
  async export(): Promise<string> {
    const create = await loadCreate();
    const doc = create({ version: '1.0', encoding: 'UTF-8' }).dtd({ name: 'sport', sysID: 'sport.dtd' });
    this.append(doc, this.tree);
    return doc.end({ prettyPrint: true, indent: '  ', newline: '\n' });
  }

  private append(parent: Builder, el: SportXMLElement): void {
    const attributes: Record<string, string> = {};
    for (const [name, value] of el.attributes) attributes[name] = xmlSafeText(value);
    const node = parent.ele(el.tag, attributes);
    for (const child of el.children) this.append(node, child);
  }
}
