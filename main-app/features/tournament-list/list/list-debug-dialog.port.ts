/** Opens the debug dialog of the tournament list. Unbound, the list only logs the request. */
export abstract class ListDebugDialogPort {
  abstract open(): void;
}
