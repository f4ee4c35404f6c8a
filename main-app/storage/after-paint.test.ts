import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AFTER_PAINT_LONGEST_MS, afterNextPaint } from './after-paint';

/** A window whose frames come when the test says. */
function framedView() {
  const callbacks: FrameRequestCallback[] = [];
  return {
    view: { requestAnimationFrame: (callback: FrameRequestCallback) => callbacks.push(callback) },
    frame: () => callbacks.splice(0).forEach((callback) => callback(performance.now())),
  };
}

describe('afterNextPaint', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs the task in a task of its own after the next frame, once', () => {
    const { view, frame } = framedView();
    const task = vi.fn();
    afterNextPaint(view)(task);
    vi.advanceTimersByTime(AFTER_PAINT_LONGEST_MS - 1);
    expect(task).not.toHaveBeenCalled();
    frame();
    // not inside the frame's callbacks: the frame is drawn first
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * AFTER_PAINT_LONGEST_MS);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a page that draws no frame (hidden)', () => framedView().view],
    ['a window without frames', () => ({}) as Pick<Window, 'requestAnimationFrame'>],
    ['no window', () => null],
  ])('runs the task for %s after the longest wait, once', (_, view) => {
    const task = vi.fn();
    afterNextPaint(view())(task);
    vi.advanceTimersByTime(AFTER_PAINT_LONGEST_MS - 1);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * AFTER_PAINT_LONGEST_MS);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it('a frame that comes late after the longest wait does not run the task again', () => {
    const { view, frame } = framedView();
    const task = vi.fn();
    afterNextPaint(view)(task);
    vi.advanceTimersByTime(AFTER_PAINT_LONGEST_MS);
    expect(task).toHaveBeenCalledTimes(1);
    frame();
    vi.advanceTimersByTime(0);
    expect(task).toHaveBeenCalledTimes(1);
  });
});
