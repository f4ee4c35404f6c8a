// What the application wires up for the kit: its providers and the ports it
// reads application services through. Small on purpose: the app's start-up
// imports it without pulling in the kit's components.
export * from './ports';
export * from './provide-kit';
