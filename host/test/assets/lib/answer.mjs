export function answer() {
  return 'module loaded';
}
