// The start-up splash of index.html: its message line and its removal.

/** Puts the text into the splash's message line, if the splash is still there. */
export function updateSplashScreen(text: string): void {
  const message = document.getElementById('splash-message');
  if (message) message.textContent = text;
}

/** Fades the splash screen out over 0.2 s and removes it after 200 ms. */
export function removeSplashScreen(): void {
  const splash = document.getElementById('startscreen');
  if (!splash) return;
  splash.style.transition = 'opacity 0.2s ease-out';
  splash.style.opacity = '0';
  setTimeout(() => splash.remove(), 200);
}
