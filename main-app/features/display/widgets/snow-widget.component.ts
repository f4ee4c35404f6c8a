import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  computed,
  effect,
  inject,
  untracked,
  viewChild,
} from '@angular/core';
import type { CreateTypes, Options } from 'canvas-confetti';

import { AppLogger } from '@zel/engine';
import { snowWidgetOptions } from './display-widget-options';
import { ControlledWidget } from './widget-base';

/** One flake every 200 ms: five a second. */
export const SNOW_FLAKE_MS = 200;
/** Delay before the animation starts after creation or a full-screen change. */
export const SNOW_START_MS = 1000;

/** One flake: random horizontal start above the top edge, sizes scaled by s = canvas width / 1920. */
export function snowFlake(canvasWidth: number, random: () => number = Math.random): Options {
  const s = canvasWidth > 0 ? canvasWidth / 1920 : 1;
  const between = (low: number, high: number) => low + random() * (high - low);
  return {
    particleCount: 1,
    startVelocity: 0,
    ticks: between(1000, 5000) / s,
    origin: { x: random(), y: -0.01 },
    colors: ['#ffffff'],
    shapes: ['circle'],
    flat: true,
    gravity: between(0.05, 0.2) * s,
    scalar: between(0.2, 0.8) * s,
    drift: between(-0.2, 0.2) * s,
    disableForReducedMotion: false,
  };
}

/** Snow over the widget's cells, usually the whole screen on the top layer. */
@Component({
  selector: 'display-app-snow-widget',
  host: { class: 'display-app-snow-widget' },
  template: `<canvas #canvas></canvas>`,
  styles: `
    :host {
      display: block;
      width: 100%;
      height: 100%;
      pointer-events: none;
    }
    canvas {
      width: 100%;
      height: 100%;
      opacity: 0.5;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SnowWidgetComponent extends ControlledWidget {
  private readonly logger = AppLogger.get('SnowWidgetComponent');
  private readonly canvas = viewChild.required<ElementRef<HTMLCanvasElement>>('canvas');
  private readonly definitions = snowWidgetOptions();
  readonly enabled = computed(() => this.resolve(this.definitions)['enabled'] === true);

  private confetti: CreateTypes | null = null;
  private interval: ReturnType<typeof setInterval> | undefined;
  private startTimer: ReturnType<typeof setTimeout> | undefined;
  private frame: number | undefined;
  private ready = false;
  /** True while flakes are falling. */
  running = false;

  constructor() {
    super();
    this.startTimer = setTimeout(() => {
      this.ready = true;
      this.evaluate();
    }, SNOW_START_MS);
    effect(() => {
      this.enabled();
      untracked(() => this.ready && this.evaluate());
    });
    const onFullscreen = () => {
      this.stop();
      clearTimeout(this.startTimer);
      this.startTimer = setTimeout(() => this.evaluate(), SNOW_START_MS);
    };
    document.addEventListener('fullscreenchange', onFullscreen);
    inject(DestroyRef).onDestroy(() => {
      document.removeEventListener('fullscreenchange', onFullscreen);
      clearTimeout(this.startTimer);
      this.stop();
      this.confetti?.reset();
    });
  }

  private evaluate(): void {
    if (this.enabled()) void this.start();
    else this.stop();
  }

  private async start(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      if (!this.confetti) {
        const { create } = await import('canvas-confetti');
        this.confetti = create(this.canvas().nativeElement, { resize: true, useWorker: false });
      }
    } catch (error) {
      this.logger.error('Unable to start the snow', error);
      this.running = false;
      return;
    }
    if (!this.running) return;
    this.interval = setInterval(() => {
      if (this.frame !== undefined) cancelAnimationFrame(this.frame);
      this.frame = requestAnimationFrame(() => {
        this.frame = undefined;
        void this.confetti?.(snowFlake(this.canvas().nativeElement.width));
      });
    }, SNOW_FLAKE_MS);
  }

  private stop(): void {
    this.running = false;
    clearInterval(this.interval);
    this.interval = undefined;
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    this.frame = undefined;
  }
}
