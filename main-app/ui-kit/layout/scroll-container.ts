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
/** How long the glide back to the top takes. */
export const SCROLL_RETURN_MS = 600;
/**
 * While the content moves, the page draws a frame this often: the move itself needs none, but
 * what watches the content's position (the intersection observers of long tables) is told only
 * in a frame.
 */
export const SCROLL_NUDGE_MS = 250;
/** The content moved up by `offset` px. */
const shifted = (offset: number) => `translateY(${-offset}px)`;

/**
 * A box that scrolls its content by itself on live screens: at `scrollSpeed` x 5
 * px per second, pausing at the end and the top. The content moves by an animation of its
 * translation, which the browser runs off the page's main thread (the box itself never
 * scrolls), in steps of whole device pixels so that its text stays sharp.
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

  private active = false;
  /** The pass under way: from and to which offset, in how many ms; none while pausing or gliding back. */
  private pass?: { from: number; to: number; duration: number; animation: Animation };
  private move?: Animation;
  private pause?: ReturnType<typeof setTimeout>;
  private nudge?: ReturnType<typeof setInterval>;
  /** Where the content stands while the speed is not above 0 (it goes on from there once it is). */
  private held?: number;

  constructor() {
    effect(() => {
      const running = this.running();
      untracked(() => (running ? this.start() : this.stop()));
    });
    // a pass under way follows a new speed or content height from where the content is
    effect(() => {
      this.maxOffset();
      this.scrollSpeed();
      untracked(() => {
        if (this.pass) this.startPass(this.passOffset());
        else if (this.held !== undefined) this.startPass(this.held);
      });
    });
    // a new scale shows more or less of the content in the same box
    effect(() => {
      this.scale();
      if (untracked(this.ready)) untracked(() => this.measure());
    });
    this.destroyRef.onDestroy(() => this.stop());
  }

  ngAfterViewInit(): void {
    const startTimer = setTimeout(() => {
      const child = this.content().nativeElement;
      if (typeof ResizeObserver !== 'undefined') {
        // the content's height and the box's: a window or a box made smaller shows less of it
        const observer = new ResizeObserver(() => this.measure());
        observer.observe(child);
        observer.observe(this.host);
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
    this.nudge = setInterval(() => requestAnimationFrame(() => undefined), SCROLL_NUDGE_MS);
    this.startPass(0);
  }

  private stop(): void {
    this.active = false;
    clearInterval(this.nudge);
    this.halt();
    this.host.scrollTop = 0;
  }

  /** Ends whatever moves or waits: the content stands at the top. */
  private halt(): void {
    clearTimeout(this.pause);
    this.pass = undefined;
    this.move?.cancel();
    this.move = undefined;
    if (this.held !== undefined) this.content().nativeElement.style.transform = '';
    this.held = undefined;
  }

  /** Where the pass under way has moved the content to, in px. */
  private passOffset(): number {
    const pass = this.pass;
    if (!pass) return 0;
    const elapsed = Number(pass.animation.currentTime ?? 0);
    const done = pass.duration > 0 ? Math.min(1, elapsed / pass.duration) : 1;
    return pass.from + (pass.to - pass.from) * done;
  }

  /** Moves the content from `from` px to the end at the set speed, then pauses, glides back, pauses and starts again. */
  private startPass(from: number): void {
    this.halt();
    const content = this.content().nativeElement;
    const to = this.maxOffset();
    const speed = this.scrollSpeed() * 5;
    if (!this.active || typeof content.animate !== 'function') return;
    if (!(speed > 0)) {
      // no speed (0, or an option being typed): the content stays where it is
      this.held = Math.min(from, to);
      content.style.transform = shifted(this.held);
      return;
    }
    // from and to whole device pixels in steps of one: the content always stands on whole pixels
    const ratio = window.devicePixelRatio || 1;
    const pixels = Math.max(1, Math.round(to * ratio) - Math.round(Math.min(from, to) * ratio));
    const end = Math.round(to * ratio) / ratio;
    const start = end - pixels / ratio;
    const duration = ((end - start) / speed) * 1000;
    const animation = content.animate([{ transform: shifted(start) }, { transform: shifted(end) }], {
      duration,
      easing: `steps(${pixels}, end)`,
      fill: 'forwards',
    });
    this.move = animation;
    this.pass = { from: start, to: end, duration, animation };
    animation.onfinish = () => {
      if (this.move !== animation) return;
      this.pass = undefined;
      this.pause = setTimeout(() => this.glideBack(end), SCROLL_END_PAUSE_MS);
    };
  }

  /** Back to the top from `offset` in one smooth glide; the next pass after the pause there. */
  private glideBack(offset: number): void {
    this.move?.cancel();
    this.move = this.content().nativeElement.animate([{ transform: shifted(offset) }, { transform: shifted(0) }], {
      duration: SCROLL_RETURN_MS,
      easing: 'ease-in-out',
    });
    this.pause = setTimeout(() => this.startPass(0), SCROLL_TOP_PAUSE_MS);
  }
}
