// A window described as data: its controls, their identifiers, geometry, captions,
// colours, fonts and initial states. The runtime builds the window from this.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"

using WindowId = std::uint32_t;
using UnitId = std::uint32_t;

enum class ControlKind {
  TransparentLabel,
  HyperlinkBox,
  ShapeBox,
  EditBox,
  Timer,
  WebBrowser,
  Button,
  ListView,
  CheckBox,
  RadioButton,
  ComboBox,
  TabbedContainer,
};

enum class ComboStyle { PickOnly, Editable };
enum class Alignment { Left, Centre, Right };

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The font a layout chooses for a control: its face (a CJK face stands in where that one
// is not installed), its character height and weight.
struct FontChoice {
  Text face;                 // e.g. "宋体"_gbk
  int characterHeight = 12;  // pixels
  bool bold = false;
};

struct ListColumn {
  Text title;
  int width = 0;
  Alignment alignment = Alignment::Left;
  // The column's full name, its header's tip (what describes it to a screen reader); empty
  // where the title says it all.
  Text toolTip;
};

// How one cell of a list view stands out from the others: a tip of its own (shown while the
// pointer rests on the cell; what describes the cell to a screen reader) and the colour of
// its background. The empty tip shows none; no colour leaves the list's own.
struct ListCellLook {
  Text toolTip;
  std::optional<Rgb> background;
};

struct ControlLayout {
  UnitId id = 0;
  ControlKind kind = ControlKind::TransparentLabel;
  Text name;          // the control's Chinese name, GBK
  UnitId parent = 0;  // 0: the window itself
  int page = 0;       // 1-based page of a tabbed-container parent, 0 otherwise
  int left = 0, top = 0, width = 0, height = 0;
  Text caption;
  std::optional<Rgb> textColour;
  std::optional<Rgb> background;
  std::optional<FontChoice> font;
  bool visible = true;
  bool checked = false;  // check box, radio button
  ComboStyle comboStyle = ComboStyle::PickOnly;
  std::vector<Text> items;          // combo box
  int selection = -1;               // combo box
  int timerInterval = 0;            // timer
  std::vector<Text> pageCaptions;   // tabbed container
  std::vector<ListColumn> columns;  // list view
  Text linkTarget;                  // hyperlink box
  bool readOnly = false, verticalScrollBar = false, wordWrap = false;
  bool handPointer = false;
};

// What a screen reader calls a control that has no caption of its own (a combo box, a list
// view, a browser): the words of the caption that stands before it on the window.
struct AccessibleName {
  UnitId control = 0;
  Text name;
};

struct WindowLayout {
  WindowId id = 0;
  int left = 0, top = 0, width = 0, height = 0;  // outer position and size
  Text title;
  std::vector<ControlLayout> controls;  // in layout order
  // The order in which the Tab key visits the controls (Shift+Tab the reverse), wrapping
  // round at either end. Only controls that take the focus belong here: combo boxes,
  // buttons, check boxes, radio buttons, list views, edit boxes and browsers. Hidden
  // controls (on another page) are passed over. The radio buttons of one group (those with
  // the same parent and page) are one stop, the checked one (the first listed when none
  // is); the arrow keys move within the group and check the button they reach. A control
  // not listed is no stop of the Tab key (a click still focuses it). The window opens with
  // the focus on the first control listed. An empty list leaves the runtime's own order,
  // the order of creation.
  std::vector<UnitId> tabOrder;
  // Screen readers meet every control under a name and in reading order (line by line, top
  // to bottom, each line left to right). A control listed here goes by the name given;
  // the others by their captions: a label, button, check box or radio button by its
  // present caption, the pages of a tabbed container (and their tabs) by their titles.
  // Labels are static text whose name follows each new caption.
  std::vector<AccessibleName> accessibleNames;
  // The labels whose new caption, each time the program writes one, is announced to a
  // screen reader once, as a live region's is: the listener hears it wherever the focus
  // is. The other labels change silently (the new caption is there when they are read).
  std::vector<UnitId> announcedLabels;
};
