// What the application wires up for the kit: its providers, the ports it reads
// application services through and the message format its texts compile with.
export * from './ports';
export * from './provide-kit';
export * from './message-format';
