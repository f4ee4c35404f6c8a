/**
 * The longest a task waits for a frame: a page that draws none runs it then (a hidden page's
 * browser may hold its timers longer, up to a second or more; nothing there is on screen).
 */
export const AFTER_PAINT_LONGEST_MS = 100;

/**
 * Runs each task given once the next frame has been painted, in a task of its own: work that
 * no one is waiting for (reports of the whole tournament) then stays out of the frame that shows
 * what the user just did.
 */
export function afterNextPaint(view: Pick<Window, 'requestAnimationFrame'> | null): (task: () => void) => void {
  return (task) => {
    let done = false;
    const run = () => {
      if (done) return;
      done = true;
      clearTimeout(longest);
      task();
    };
    const longest = setTimeout(run, AFTER_PAINT_LONGEST_MS);
    // A task posted from the frame's callbacks runs after the frame has been drawn.
    if (typeof view?.requestAnimationFrame === 'function') view.requestAnimationFrame(() => setTimeout(run));
  };
}
