// The UI kit: the components, directives, pipes and services every page uses (what the start
// needs also through the start-up face, providers.ts).
export * from './setup';

export * from './icons/custom-icons';
export * from './icons/icon';

export * from './buttons/button';
export * from './buttons/icon-button';
export * from './buttons/link-button';
export * from './buttons/color-circle';

export * from './forms/safe-instant';
export * from './forms/self-binding';
export * from './forms/safari-autocomplete-fix';
export * from './forms/text-field';
export * from './forms/textarea';
export * from './forms/text-limits';
export * from './forms/paste-limit';
export * from './forms/datepicker';
export * from './forms/checkbox';
export * from './forms/radio-group';
export * from './forms/slide-toggle';
export * from './forms/star-rating';
export * from './forms/form-layout';

export * from './dialogs/snack-bar.service';
export * from './dialogs/dialog-service';
export * from './dialogs/dialog';
export * from './dialogs/spotlight-dialog';
export * from './dialogs/confirmation-dialog';
export * from './dialogs/snack-bar';

export * from './menus/context-menu.service';
export * from './menus/menu-trigger-open';
export * from './menus/dropdown-button';
export * from './menus/floating-side-menu';
export * from './menus/tabs';

export * from './selects/select';
export * from './selects/number-select';
export * from './selects/autocomplete';
export * from './selects/switchers';
export * from './selects/decision-select';
export * from './selects/stretch';
export * from './selects/slimey-selector';
export * from './selects/slimey-points-selector';

export * from './layout/scrollbar';
export * from './layout/containers';
export * from './layout/scroll-container';
export * from './directives/directives';

export * from './time/timer.service';
export * from './time/duration';
export * from './time/zel-date.pipe';

export * from './widgets/colors';
export * from './widgets/names';
export * from './widgets/badges';
export * from './widgets/images';
export * from './widgets/markdown';
export * from './widgets/name-widgets';
