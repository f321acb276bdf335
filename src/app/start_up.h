// Puts the freshly built main window into its working state.
#pragma once

// Handler of the main window's created event: the olive-green theme, today's date in
// the date boxes, and the weather page in the browser.
void OnMainWindowCreated();
