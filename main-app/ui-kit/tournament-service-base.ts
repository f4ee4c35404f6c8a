// The open tournament's token is declared once, with the tournament service that binds it.
export { TournamentServiceBase } from '../storage/ports';
