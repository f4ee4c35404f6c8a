// Partner federations a user can join, with their dialog texts.
import type { LocalizedText, OrganizationConfig } from '../../main-app/shell/config/model';

export interface OrganizationSpec {
  id: string;
  shortName: string;
  longName: string;
  sport: 'table_soccer' | 'petanque';
  /** Ask the user to confirm membership before joining. */
  consent: boolean;
  playerDatabaseType?: 'couchdb';
  /** Dutch for every text but the join description. */
  dutch?: boolean;
  /** The federation publishes members' public tournaments in its calendar. */
  calendar?: 'joined' | 'consent-to-publish';
  /** Speaks of activating a service instead of a membership. */
  service?: boolean;
}

const CALENDAR_EN = ' Public tournaments of members appear in the official tournament calendar of the federation.';
const CALENDAR_DE = ' Öffentliche Turniere von Mitgliedern erscheinen im offiziellen Turnierkalender des Verbands.';

function texts(o: OrganizationSpec) {
  const n = o.shortName;
  const thing = o.service
    ? { en: `${n} service`, de: `${n}-Dienst`, nl: `${n}-dienst` }
    : { en: `${n} Membership`, de: `${n}-Mitgliedschaft`, nl: `${n}-lidmaatschap` };
  const calendarEn = o.calendar ? CALENDAR_EN : '';
  const calendarDe = o.calendar ? CALENDAR_DE : '';
  const joinTitle: LocalizedText = { en: `Activate ${thing.en}`, de: `${thing.de} aktivieren` };
  const joinDescription: LocalizedText = o.service
    ? {
        en: `By activating the ${n} service, you gain access to the ${n} player database.${calendarEn}`,
        de: `Mit der Aktivierung des ${n}-Dienstes erhältst du Zugriff auf die ${n}-Spielerdatenbank.${calendarDe}`,
      }
    : {
        en: `By activating ${n} membership, you gain access to the ${n} player database.${calendarEn}`,
        de: `Mit der Aktivierung der ${n}-Mitgliedschaft erhältst du Zugriff auf die ${n}-Spielerdatenbank.${calendarDe}`,
      };
  const consent: LocalizedText =
    o.calendar === 'consent-to-publish'
      ? {
          en: `I agree that my public tournaments are published automatically in the official tournament calendar of the ${n}.`,
          de: `Ich bin einverstanden, dass meine öffentlichen Turniere automatisch im offiziellen Turnierkalender des ${n} veröffentlicht werden.`,
        }
      : o.service
        ? {
            en: `I am a customer of ${n} and have the right to access the ${n} player database.`,
            de: `Ich bin Kunde von ${n} und berechtigt, auf die ${n}-Spielerdatenbank zuzugreifen.`,
          }
        : {
            en: `I am a member of the ${n} and have the right to access the ${n} player database.`,
            de: `Ich bin Mitglied der ${n} und berechtigt, auf die ${n}-Spielerdatenbank zuzugreifen.`,
          };
  const join: LocalizedText = { en: 'Join', de: 'Beitreten' };
  const leaveTitle: LocalizedText = { en: `Deactivate ${thing.en}`, de: `${thing.de} deaktivieren` };
  const leaveDescription: LocalizedText = o.service
    ? {
        en: `If you deactivate the ${n} service, you will lose access to the ${n} player database.\n\nDo you really want to deactivate the ${n} service?`,
        de: `Wenn du den ${n}-Dienst deaktivierst, verlierst du den Zugriff auf die ${n}-Spielerdatenbank.\n\nMöchtest du den ${n}-Dienst wirklich deaktivieren?`,
      }
    : {
        en: `If you deactivate your ${n} membership, you will lose access to the ${n} player database.\n\nDo you really want to deactivate ${n} membership?`,
        de: `Wenn du deine ${n}-Mitgliedschaft deaktivierst, verlierst du den Zugriff auf die ${n}-Spielerdatenbank.\n\nMöchtest du die ${n}-Mitgliedschaft wirklich deaktivieren?`,
      };
  const leave: LocalizedText = { en: 'Deactivate', de: 'Deaktivieren' };
  if (o.dutch) {
    joinTitle['nl'] = `${thing.nl} activeren`;
    consent['nl'] = `Ik ben lid van de ${n} en heb het recht om de ${n}-spelersdatabase te gebruiken.`;
    join['nl'] = 'Deelnemen';
    leaveTitle['nl'] = `${thing.nl} deactiveren`;
    leaveDescription['nl'] =
      `Als je je ${n}-lidmaatschap deactiveert, verlies je de toegang tot de ${n}-spelersdatabase.\n\nWil je het ${n}-lidmaatschap echt deactiveren?`;
    leave['nl'] = 'Deactiveren';
  }
  return { joinTitle, joinDescription, consent, join, leaveTitle, leaveDescription, leave };
}

export function organization(o: OrganizationSpec): OrganizationConfig {
  const t = texts(o);
  return {
    id: o.id,
    shortName: o.shortName,
    longName: o.longName,
    group: o.id,
    logoImageId: o.id,
    playerDatabase: `playerdb-${o.sport}-${o.id}`,
    ...(o.playerDatabaseType ? { playerDatabaseType: o.playerDatabaseType } : {}),
    joinDialog: {
      title: t.joinTitle,
      description: t.joinDescription,
      ...(o.consent ? { consentLabel: t.consent } : {}),
      confirmLabel: t.join,
    },
    leaveDialog: { title: t.leaveTitle, description: t.leaveDescription, confirmLabel: t.leave },
  };
}
