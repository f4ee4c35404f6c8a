// The user's API tokens and webhooks: requests, address rule, page and dialogs.
export * from './api-backend.service';
export * from './webhook-rules';
