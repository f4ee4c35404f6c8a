// The app's own origins: the loopback web servers (`make run`, tests on free ports;
// an edition's `<id>.localhost` name) and the desktop host's own scheme. A request without an origin is no browser's.
export function isAllowedOrigin(origin) {
  if (origin === undefined || origin === null) return true;
  if (/^zel:\/\//.test(origin)) return true;
  return /^https?:\/\/(127\.0\.0\.1|([a-z0-9-]+\.)?localhost|\[::1\])(:\d+)?$/.test(origin);
}
