// The kit's demonstration page.
export { ZelComponentsPage } from './zel-components-page';
