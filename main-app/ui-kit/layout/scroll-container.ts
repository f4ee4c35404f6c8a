import {
  AfterViewInit,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  computed,
  effect,
  inject,
  input,
  signal,
  untracked,
  viewChild,
} from '@angular/core';

/** Delay before the container measures itself and may start scrolling. */
export const SCROLL_START_DELAY_MS = 2000;
/** Pause at the end of the content before scrolling back to the top. */
export const SCROLL_END_PAUSE_MS = 5000;
/** Pause at the top before the next pass starts. */
export const SCROLL_TOP_PAUSE_MS = 3000;
/** Auto scrolling needs more overflow than this. */
export const SCROLL_MIN_OFFSET_PX = 10;
/** The content's class while it glides back to the top. */
const RETURNING = 'zel-scroll-returning';

/**
 * A box that scrolls its content by itself on live screens: at `scrollSpeed` x 5
 * px per second, driven by measured frame time, pausing at the end and the top.
 * The automatic pass moves the content on its own layer (a translation) instead of
 * scrolling the box, so a frame of it neither lays out nor paints the content again.
 */
@Component({
  selector: 'zel-scroll-container',
  host: {
    class: 'zel-scroll-container',
    '[class.manual]': 'manualScroll()',
    '[class.automatic]': 'automaticScrolling()',
    '[class.scrolling]': 'running()',
    '[class.hide-scrollbars]': 'hideScrollbars()',
  },
  template: `
    <div
      #content
      class="zel-scroll-content"
      [class.zel-scroll-columns]="columns() > 1"
      [style.grid-template-columns]="columns() > 1 ? 'repeat(' + columns() + ', minmax(0, 1fr))' : null"
    >
      <ng-content />
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelScrollContainer implements AfterViewInit {
  readonly scrollSpeed = input(30);
  readonly scale = input(1);
  readonly columns = input(1);
  readonly automaticScrolling = input(false);
  readonly manualScroll = input(true);
  readonly hideScrollbars = input(false);

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly content = viewChild.required<ElementRef<HTMLElement>>('content');
  private readonly destroyRef = inject(DestroyRef);

  readonly ready = signal(false);
  /** Content height minus visible height, in px. */
  readonly maxOffset = signal(0);
  readonly possible = computed(() => this.maxOffset() > SCROLL_MIN_OFFSET_PX);
  protected readonly running = computed(() => this.automaticScrolling() && this.possible() && this.ready());

  private offset = 0;
  private lastFrame: number | null = null;
  private frame = 0;
  private pause?: ReturnType<typeof setTimeout>;
  private active = false;

  constructor() {
    effect(() => {
      const running = this.running();
      untracked(() => (running ? this.start() : this.stop()));
    });
    this.destroyRef.onDestroy(() => this.stop());
  }

  ngAfterViewInit(): void {
    const startTimer = setTimeout(() => {
      const child = this.content().nativeElement;
      if (typeof ResizeObserver !== 'undefined') {
        const observer = new ResizeObserver(() => this.measure());
        observer.observe(child);
        this.destroyRef.onDestroy(() => observer.disconnect());
      }
      this.ready.set(true);
      this.measure();
    }, SCROLL_START_DELAY_MS);
    this.destroyRef.onDestroy(() => clearTimeout(startTimer));
  }

  private measure(): void {
    const visible = this.host.clientHeight / this.scale();
    this.maxOffset.set(this.content().nativeElement.offsetHeight - visible);
  }

  private start(): void {
    if (this.active) return;
    this.active = true;
    this.offset = 0;
    this.lastFrame = null;
    this.frame = requestAnimationFrame((t) => this.step(t));
  }

  private stop(): void {
    this.active = false;
    cancelAnimationFrame(this.frame);
    clearTimeout(this.pause);
    this.offset = 0;
    this.lastFrame = null;
    // the content is measured, and may have moved, only once the box is ready
    if (this.ready()) {
      const content = this.content().nativeElement;
      content.classList.remove(RETURNING);
      content.style.transform = '';
    }
    this.host.scrollTop = 0;
  }

  /** Shows the content moved up by `offset` px, on whole device pixels so that its text stays sharp. */
  private place(offset: number): void {
    const ratio = window.devicePixelRatio || 1;
    const shown = Math.round(offset * ratio) / ratio;
    this.content().nativeElement.style.transform = shown ? `translateY(${-shown}px)` : '';
  }

  private step(time: number): void {
    if (!this.active) return;
    const seconds = this.lastFrame === null ? 0 : (time - this.lastFrame) / 1000;
    this.lastFrame = time;
    const max = this.maxOffset();
    this.offset = Math.min(max, this.offset + this.scrollSpeed() * 5 * seconds);
    this.place(this.offset);
    if (this.offset < max) {
      this.frame = requestAnimationFrame((t) => this.step(t));
      return;
    }
    this.pause = setTimeout(() => {
      const content = this.content().nativeElement;
      this.offset = 0;
      // back to the top in one smooth glide, then the next pass after the pause
      content.classList.add(RETURNING);
      this.place(0);
      this.pause = setTimeout(() => {
        content.classList.remove(RETURNING);
        this.lastFrame = null;
        this.frame = requestAnimationFrame((t) => this.step(t));
      }, SCROLL_TOP_PAUSE_MS);
    }, SCROLL_END_PAUSE_MS);
  }
}
