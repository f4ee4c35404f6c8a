import { Directive, ElementRef, OnInit, inject, input } from '@angular/core';

/** Colours its element's text in a mark colour, once, when a colour is given. */
@Directive({ selector: '[appHighlightFont]' })
export class HighlightFontDirective implements OnInit {
  readonly appHighlightFont = input<string | null | undefined>(undefined);
  private readonly element = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;

  ngOnInit(): void {
    const color = this.appHighlightFont();
    if (color) this.element.classList.add(`highlight-font-${color}`);
  }
}
