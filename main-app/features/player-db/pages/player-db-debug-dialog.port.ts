/** Opens the player database's debug dialog. Unbound, the frame only logs the request. */
export abstract class PlayerDbDebugDialogPort {
  abstract open(): void;
}
