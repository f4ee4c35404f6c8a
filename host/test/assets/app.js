import { answer } from './lib/answer.mjs';

window.appModule = answer();

// The restart test opens the page as index.html#restart.
if (location.hash === '#restart' && window.__zelInvoke) {
  window.__zelInvoke('process:restart', {});
}
