// Puts the freshly built main window into its working state.
#pragma once

// Handler of the main window's created event: the olive-green theme, the tool tips, how
// the controls follow the window's size, the result list's context menu, today's date in
// the date boxes, the weather page in the browser, and what was wrong with the settings in
// the information line.
void OnMainWindowCreated();
