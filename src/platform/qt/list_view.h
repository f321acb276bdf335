// The report view of the Qt runtime: the table widget over its model, with clickable
// headers, whole-row selection of many rows, and the context menu the program gives.
#pragma once

#include <QTableView>

#include "platform/gui_layout.h"
#include "platform/qt/list_model.h"

// The table of a list view; its header clicks raise kEventColumnClicked on (window, list).
QTableView* CreateListView(const ControlLayout& layout, WindowId window, GuiListModel* model);
// list_view_looks.cpp: a double click on a row and Enter on the focused row raise
// kEventRowActivated on (window, list).
void RelayRowActivation(QTableView* view, WindowId window, UnitId list);
