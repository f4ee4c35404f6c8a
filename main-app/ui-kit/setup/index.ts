// What the application wires up for the kit: the ports it reads application services through
// and the message format its texts compile with. (The components provide what they need
// themselves: the date picker its date adapter, the form fields their appearance.)
export * from './ports';
export * from './message-format';
