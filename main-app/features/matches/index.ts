// The match operations feature's public face.
export { BrowserFullscreenService } from './browser-fullscreen.service';
