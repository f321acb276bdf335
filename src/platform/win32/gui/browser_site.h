// The container site of the system's web browser object in the host window of a browser
// control (browser_site.cpp): client site, in-place site and in-place frame in one object,
// the browser's host for its user interface and the sink of its events.
#pragma once

#include <windows.h>

#include <string>

class BrowserSite;

// The host keeps a margin round the browser object, where it shows that it has the focus.
constexpr int kFocusMargin = 2;
// The host's message that opens the document of a failure page, after the browser's report.
constexpr UINT kShowFailurePage = WM_APP + 20;

// A site in `host` with a new browser object embedded in it; null when the system has none.
BrowserSite* EmbedBrowserSite(HWND host);
// Closes the browser object and drops every interface of it; the site goes with it.
void CloseBrowserSite(BrowserSite& site);
// The object takes its host's new size.
void FitBrowserSite(BrowserSite& site);
void NavigateBrowserSite(BrowserSite& site, const std::wstring& address);
// Writes the failure page waiting into the blank document it has gone to.
void OpenBrowserFailureDocument(BrowserSite& site);
bool BrowserSiteEmbedded(const BrowserSite& site);
// The browser object, with a reference for the caller; null when there is none.
IUnknown* BrowserSiteObject(BrowserSite& site);
// The page shown in place of one the browser could not load, waiting for the blank
// document it is written into; empty when none waits.
const std::wstring& BrowserSiteFailurePage(const BrowserSite& site);
