// What screen readers meet of the Qt runtime's windows (through Qt's accessibility, and
// from there the system's accessibility bus): every control named, in reading order.
#pragma once

#include <QAccessible>
#include <QWidget>

#include "platform/gui_layout.h"
#include "platform/qt/runtime_state.h"

// Installs the interfaces of the runtime's own widgets: transparent labels as static text
// named by their caption, combo boxes named by their caption (not by their value), and
// containers whose children are read in reading order. Once per process.
void InstallAccessibleInterfaces();
// Lets the runtime's own interface for `widget` (a label, a combo box, a container read in
// reading order) answer for it; other objects keep Qt's.
void ClaimForReaders(QWidget* widget);
// `container` reads out its children in reading order, under `role`. Set before the
// container is first asked for (at creation).
void ReadChildrenInReadingOrder(QWidget* container, QAccessible::Role role);
// `widget` and what lies in it are left out of the tree (a container's inner workings
// that show nothing).
void HideFromReaders(QWidget* widget);
// Gives the controls of a window just built the names of layout.accessibleNames (the tab
// strip the title of the page shown), marks its announced labels and leaves the controls
// that the layout hides out of the tree.
void NameControlsForReaders(const WindowLayout& layout, WindowRecord& record);
// The tool tip of `control` was set: what describes the control to a screen reader (its
// tip) is given to the parts of it that take the focus.
void DescribeForReaders(const ControlRecord& control);
// Screen readers say `notice` once, wherever the focus is, as told by `window` (a
// top-level widget): a notification of the window shows with it as its name. A repeated
// notice is said again.
void AnnounceToReaders(QWidget* window, const QString& notice);
