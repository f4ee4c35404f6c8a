import type { HeaderNavItem } from '../../../shell';

/** The navigation of the account pages; the organisations only when the edition has some. */
export function accountNavItems(hasOrganizations: boolean): HeaderNavItem[] {
  return [
    { link: '/account/info', label: 'ACCOUNT-NAV-ACCOUNT_INFO' },
    { link: '/account/results-page', label: 'ACCOUNT-NAV-RESULTS_PAGE' },
    { link: '/account/preferences', label: 'ACCOUNT-NAV-PREFERENCES' },
    { link: '/account/organizations', label: 'ACCOUNT-NAV-ORGANIZATIONS', hidden: !hasOrganizations },
    { link: '/account/api', label: 'ACCOUNT-NAV-API' },
  ];
}
