// Types of the shared Chromium flag list.
export const CHROMIUM_FLAGS: string[];
