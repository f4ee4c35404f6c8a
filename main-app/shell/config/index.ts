// App configuration: records, deployment settings, loading, pre-flight and the services.
export * from './model';
export * from './deployment';
export * from './tokens';
export { loadBuildInfo } from './build-info';
export { AppConfigLoader } from './app-config-loader';
export { SportService, resolveConfigurationId, DEFAULT_CONFIGURATION_ID } from './sport.service';
export { AppConfigService } from './app-config.service';
export { provideAppConfig, provideDisplayConfig } from './config-providers';
export { applyHeadTags } from './head-tags';
export { preFlight, type PreFlightResult } from './pre-flight';
