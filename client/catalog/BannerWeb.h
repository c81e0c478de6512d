#pragma once

// The real banner: a web-engine page view. Only the program installs it; tests
// keep the blank or recording banner of BannerView.h.

// Before the application object exists: the settings the web engine needs
// (shared graphics contexts; no sandbox when running as root, where the
// engine refuses to start with one).
void PrepararBannerWeb();
// Makes every banner made from now on a web-engine view. Without the web
// engine in this build the banners stay blank.
void InstalarBannerWeb();
