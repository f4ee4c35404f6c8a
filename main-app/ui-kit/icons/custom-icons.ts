// The kit's own vector pictures. Each is drawn in the current text colour.

export interface CustomIcon {
  viewBox: string;
  /** Path data, drawn one after the other. */
  paths: readonly string[];
  /** Paths drawn at reduced opacity (outlines of half-filled pictures). */
  faint?: readonly string[];
}

const STAR = 'M12 2.6l2.8 6 6.5.7-4.9 4.4 1.4 6.4L12 16.8l-5.8 3.3 1.4-6.4-4.9-4.4 6.5-.7z';

export const customIconTable: Readonly<Record<string, CustomIcon>> = {
  foosball: {
    viewBox: '0 0 24 24',
    paths: [
      // table top with goals
      'M3 6h18a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1zm1 2v8h16V8z',
      'M0 10h2v4H0zM22 10h2v4h-2z',
      // three rods with players
      'M7 3h1.4v18H7zM11.3 3h1.4v18h-1.4zM15.6 3H17v18h-1.6z',
      'M6.2 9.5h3v2.2h-3zM6.2 13.3h3v2.2h-3zM10.5 11h3v2.2h-3zM14.8 9.5h3v2.2h-3zM14.8 13.3h3v2.2h-3z',
    ],
  },
  delete: {
    viewBox: '0 0 24 24',
    paths: [
      'M9 3h6l1 1.5h4V7H4V4.5h4z',
      'M5.5 8.5h13L17.4 20a1.8 1.8 0 0 1-1.8 1.6H8.4A1.8 1.8 0 0 1 6.6 20zM9 11v8h1.6v-8zm4.4 0v8H15v-8z',
    ],
  },
  'add-player': {
    viewBox: '0 0 24 24',
    paths: [
      'M9.5 4a3.6 3.6 0 1 1 0 7.2 3.6 3.6 0 0 1 0-7.2z',
      'M2 19.5c0-3.3 3.4-5.8 7.5-5.8s7.5 2.5 7.5 5.8V21H2z',
      'M18.5 6h1.8v3h3v1.8h-3v3h-1.8v-3h-3V9h3z',
    ],
  },
  settings: {
    viewBox: '0 -960 960 960',
    paths: [
      'M420-880h120l18 108q26 9 50 23t44 32l104-38 60 104-86 70q5 27 5 55t-5 55l86 70-60 104-104-38q-20 18-44 32t-50 23L540-80H420l-18-108q-26-9-50-23t-44-32l-104 38-60-104 86-70q-5-27-5-55t5-55l-86-70 60-104 104 38q20-18 44-32t50-23zm60 260q-58 0-99 41t-41 99q0 58 41 99t99 41q58 0 99-41t41-99q0-58-41-99t-99-41z',
    ],
  },
  rating_star: { viewBox: '0 0 24 24', paths: [STAR] },
  rating_star_half: {
    viewBox: '0 0 24 24',
    paths: ['M12 2.6v14.2l-5.8 3.3 1.4-6.4-4.9-4.4 6.5-.7z'],
    faint: ['M12 2.6l2.8 6 6.5.7-4.9 4.4 1.4 6.4L12 16.8z'],
  },
  skull: {
    viewBox: '0 0 24 24',
    paths: [
      'M12 2c4.7 0 8.5 3.4 8.5 7.8 0 2.6-1.3 4.8-3.3 6.2V19a1 1 0 0 1-1 1h-1.4v-2h-1.6v2h-2.4v-2H9.2v2H7.8a1 1 0 0 1-1-1v-3C4.8 14.6 3.5 12.4 3.5 9.8 3.5 5.4 7.3 2 12 2zM8.5 9a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm7 0a2 2 0 1 0 0 4 2 2 0 0 0 0-4zM12 13l-1.2 2.2h2.4z',
    ],
  },
  play_arrow: { viewBox: '0 -960 960 960', paths: ['M320-760 800-480 320-200z'] },
  elimination: {
    viewBox: '0 0 24 24',
    paths: [
      'M2 4h6v1.6H2zM2 9h6v1.6H2zM2 14h6v1.6H2zM2 19h6v1.6H2z',
      'M8 4h1.6v6.6H8zM8 14h1.6v6.6H8z',
      'M9.6 6.5h4v1.6h-4zM9.6 16.5h4v1.6h-4z',
      'M13.6 6.5h1.6v11.6h-1.6zM15.2 11.5H22v1.6h-6.8z',
    ],
  },
  list_view: {
    viewBox: '0 0 24 24',
    paths: ['M3 5h3v3H3zM8 5.6h13v1.8H8zM3 10.5h3v3H3zM8 11.1h13v1.8H8zM3 16h3v3H3zM8 16.6h13v1.8H8z'],
  },
  'am-view_default': {
    viewBox: '0 0 42 36',
    paths: [
      // header band
      'M2 2h38v7H2z',
      // two columns of match rows
      'M2 12h18v6H2zM22 12h18v6H22zM2 21h18v6H2zM22 21h18v6H22zM2 30h18v4H2zM22 30h18v4H22z',
    ],
  },
  'am-view_noheader': {
    viewBox: '0 0 42 36',
    paths: [
      'M2 2h18v7H2zM22 2h18v7H22zM2 12h18v7H2zM22 12h18v7H22zM2 22h18v7H2zM22 22h18v7H22zM2 32h18v2H2zM22 32h18v2H22z',
    ],
  },
};
