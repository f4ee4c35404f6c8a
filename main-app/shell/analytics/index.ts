export * from './motama.service';
