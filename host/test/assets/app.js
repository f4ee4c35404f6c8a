import { answer } from './lib/answer.mjs';

window.appModule = answer();
