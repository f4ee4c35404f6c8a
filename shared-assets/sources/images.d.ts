// Images imported by the display-config sources arrive as their bytes in base64.
declare module '*.svg' {
  const base64: string;
  export default base64;
}
declare module '*.png' {
  const base64: string;
  export default base64;
}
