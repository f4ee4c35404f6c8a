// The user's public result page: its record, requests, toasts and the service that follows the user.
export * from './result-page';
export * from './result-page-backend.service';
export * from './feedback.service';
export * from './result-page.service';
export * from './slug-rules';
