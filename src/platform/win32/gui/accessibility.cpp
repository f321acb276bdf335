// What screen readers meet of the Win32 runtime's controls through MSAA. A control keeps
// the system's own accessible object where the system has one (its role, states, children
// and actions); the runtime puts in a name where the control has none of its own (a combo
// box, the list view, the browser: the caption that stands before it), makes the drawn
// labels static text named by their present caption and the list view a table of rows and
// cells, and answers for the controls that the system has no object for.
#include "controls.h"
// After windows.h, which controls.h brings.
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "accessible_object.h"
#include "gbk_wide.h"
#include "platform/common/reading_order.h"

namespace {

constexpr UINT_PTR kReaderSubclass = 9;
// Which part of a control an accessible object stands for: the control itself, or in a
// list view the header row or a row of cells.
constexpr int kWholeControl = -2;
constexpr int kHeaderRow = -1;

const ControlRecord* RecordOf(HWND hwnd) {
  return ControlOfHandle(hwnd);
}

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(0, copied)));
  return text;
}

// The cells of a list view; none for another control.
const CellTable* TableOf(const ControlRecord& list) {
  const ListViewState* own = StateOf<ListViewState>(list);
  return own != nullptr ? &own->table : nullptr;
}
int RowsOf(const ControlRecord& list) {
  const CellTable* table = TableOf(list);
  return table != nullptr ? table->rows() : 0;
}
int ColumnsOf(const ControlRecord& list) {
  const CellTable* table = TableOf(list);
  return table != nullptr ? table->columnCount() : 0;
}
// The page layers of a tabbed container; none for another control.
std::vector<HWND> PagesOf(const ControlRecord& control) {
  const TabsState* own = StateOf<TabsState>(control);
  return own != nullptr ? own->pages : std::vector<HWND>();
}

// A caption as the screen shows it, and as the Qt runtime names its labels: CR LF and a
// lone CR become line breaks.
std::wstring Shown(const Text& caption) {
  std::wstring shown;
  bool afterReturn = false;
  for (wchar_t c : WideFromGbk(caption)) {
    const bool lineFeedOfPair = c == L'\n' && afterReturn;
    afterReturn = c == L'\r';
    if (!lineFeedOfPair) shown += afterReturn ? L'\n' : c;
  }
  return shown;
}

// The role of a control when the system has no accessible object of its own for it.
long RoleOfKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::TransparentLabel:
      return ROLE_SYSTEM_STATICTEXT;
    case ControlKind::HyperlinkBox:
      return ROLE_SYSTEM_LINK;
    case ControlKind::EditBox:
      return ROLE_SYSTEM_TEXT;
    case ControlKind::Button:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ControlKind::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case ControlKind::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case ControlKind::ComboBox:
      return ROLE_SYSTEM_COMBOBOX;
    case ControlKind::ListView:
      return ROLE_SYSTEM_TABLE;
    case ControlKind::TabbedContainer:
      return ROLE_SYSTEM_PAGETABLIST;
    case ControlKind::WebBrowser:
    case ControlKind::ShapeBox:
    case ControlKind::Timer:
      break;
  }
  return ROLE_SYSTEM_PANE;
}

// The accessible object of a control, or of a row of a list view. For a control it keeps
// the system's own object where the system has one (its states, children and actions) and
// puts in the name (and for a label and the list view the role); where the system has
// none, it answers for the control from the runtime's record. A list view is a table: its
// children are the header row and one row per row of cells, each row with one simple
// element per cell.
class ReaderObject : public AccessibleObject {
 public:
  ReaderObject(HWND hwnd, IAccessible* system, int row) : hwnd_(hwnd), system_(system), row_(row) {}

  ~ReaderObject() override {
    if (system_ != nullptr) system_->Release();
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    const long id = ChildOf(child);
    if (row_ != kWholeControl) {
      if (id == CHILDID_SELF)
        return PutBstr(name, row_ == kHeaderRow ? std::wstring() : Cell(*record, 0));
      if (id < 1 || id > ColumnsOf(*record)) return E_INVALIDARG;
      return PutBstr(name, row_ == kHeaderRow ? Title(*record, id - 1) : Cell(*record, id - 1));
    }
    if (id == CHILDID_SELF) {
      if (!record->accessibleName.empty())
        return PutBstr(name, WideFromGbk(record->accessibleName));
      // The tab strip goes by the title of the page it shows.
      if (Tabs()) {
        return PutBstr(name,
                       TabTitle(hwnd_, static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0))));
      }
      if (record->kind == ControlKind::TransparentLabel)
        return PutBstr(name, Shown(record->caption));
      if (system_ == nullptr) return PutBstr(name, WindowText(hwnd_));
    }
    if (Whole()) return system_->get_accName(child, name);
    if (IsTab(id)) return PutBstr(name, TabTitle(hwnd_, static_cast<int>(id) - 1));
    return E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    const long id = ChildOf(child);
    if (row_ != kWholeControl) {
      if (id == CHILDID_SELF) return PutLong(role, ROLE_SYSTEM_ROW);
      return PutLong(role, row_ == kHeaderRow ? ROLE_SYSTEM_COLUMNHEADER : ROLE_SYSTEM_CELL);
    }
    if (id == CHILDID_SELF && (system_ == nullptr || Label() || Own())) {
      return PutLong(role, RoleOfKind(record->kind));
    }
    if (Whole()) return system_->get_accRole(child, role);
    if (IsTab(id)) return PutLong(role, ROLE_SYSTEM_PAGETAB);
    return E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    const long id = ChildOf(child);
    long bits = IsWindowVisible(hwnd_) ? 0 : STATE_SYSTEM_INVISIBLE;
    if (row_ != kWholeControl) {
      bits |= STATE_SYSTEM_READONLY;
      if (row_ >= 0) {
        bits |= STATE_SYSTEM_SELECTABLE;
        const LRESULT item = SendMessageW(hwnd_, LVM_GETITEMSTATE, row_, LVIS_SELECTED);
        if ((item & LVIS_SELECTED) != 0) bits |= STATE_SYSTEM_SELECTED;
      }
      return PutLong(state, bits);
    }
    if (Whole()) {
      const HRESULT result = system_->get_accState(child, state);
      if (SUCCEEDED(result) && id == CHILDID_SELF && state->vt == VT_I4) {
        // A label is read, never focused or changed; a box says whether it is checked
        // (not every system's object of a button does).
        if (Label()) state->lVal = (state->lVal & ~STATE_SYSTEM_FOCUSABLE) | STATE_SYSTEM_READONLY;
        if (Checked(*record)) state->lVal |= STATE_SYSTEM_CHECKED;
      }
      return result;
    }
    if (IsTab(id)) {
      const bool current = SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0) == id - 1;
      return PutLong(state, STATE_SYSTEM_SELECTABLE | (current ? STATE_SYSTEM_SELECTED : 0));
    }
    if (id != CHILDID_SELF) return E_INVALIDARG;
    if (Label()) return PutLong(state, bits | STATE_SYSTEM_READONLY);
    if ((GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP) != 0) bits |= STATE_SYSTEM_FOCUSABLE;
    const HWND focus = GetFocus();
    if (focus != nullptr && (focus == hwnd_ || IsChild(hwnd_, focus))) bits |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowEnabled(hwnd_)) bits |= STATE_SYSTEM_UNAVAILABLE;
    if (Checked(*record)) bits |= STATE_SYSTEM_CHECKED;
    return PutLong(state, bits);
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    if (Whole()) {
      return system_->get_accValue(child, value);
    }
    if (row_ == kWholeControl && ChildOf(child) == CHILDID_SELF &&
        record->kind == ControlKind::ComboBox) {
      return PutBstr(value, WindowText(hwnd_));
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    // A cell is described by the title of its column, a header by the column's full name.
    const long id = ChildOf(child);
    if (row_ >= 0 && id >= 1 && id <= ColumnsOf(*record))
      return PutBstr(text, Title(*record, id - 1));
    if (row_ == kHeaderRow && id >= 1 && id <= ColumnsOf(*record)) {
      const std::wstring tip = Tip(*record, id - 1);
      return tip.empty() ? DISP_E_MEMBERNOTFOUND : PutBstr(text, tip);
    }
    // A control is described by its tip.
    if (row_ == kWholeControl && id == CHILDID_SELF && !record->toolTip.empty())
      return PutBstr(text, WideFromGbk(record->toolTip));
    if (Whole()) {
      return system_->get_accDescription(child, text);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (row_ != kWholeControl) {
      return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                        reinterpret_cast<void**>(parent));
    }
    if (system_ != nullptr) return system_->get_accParent(parent);
    return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    if (row_ != kWholeControl) {
      *count = ColumnsOf(*record);
      return S_OK;
    }
    if (Table()) {
      *count = 1 + RowsOf(*record);
      return S_OK;
    }
    if (Tabs()) {
      *count = TabCount() + static_cast<long>(PagesOf(*record).size());
      return S_OK;
    }
    if (system_ != nullptr) return system_->get_accChildCount(count);
    *count = 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    const ControlRecord* record = RecordOf(hwnd_);
    if (record == nullptr) return E_FAIL;
    const long id = ChildOf(child);
    if (row_ != kWholeControl) return id >= 1 && id <= ColumnsOf(*record) ? S_FALSE : E_INVALIDARG;
    if (Table()) {
      // Child 1 is the header row, child 2 the first row of cells.
      if (id < 1 || id > 1 + RowsOf(*record)) return E_INVALIDARG;
      *dispatch = new ReaderObject(hwnd_, nullptr, id == 1 ? kHeaderRow : static_cast<int>(id) - 2);
      return S_OK;
    }
    if (IsTab(id)) return S_FALSE;
    if (HWND page = PageOfChild(id)) {
      return AccessibleObjectFromWindow(page, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                        reinterpret_cast<void**>(dispatch));
    }
    if (Whole()) return system_->get_accChild(child, dispatch);
    return E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    if (Whole()) {
      return system_->accLocation(left, top, width, height, child);
    }
    RECT place{};
    if (row_ >= 0) {
      place.left = LVIR_BOUNDS;
      SendMessageW(hwnd_, LVM_GETITEMRECT, row_, reinterpret_cast<LPARAM>(&place));
      MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&place), 2);
    } else {
      GetWindowRect(hwnd_, &place);
    }
    *left = place.left;
    *top = place.top;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (Whole()) return system_->get_accFocus(child);
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    if (row_ == kWholeControl && GetFocus() == hwnd_) return PutLong(child, CHILDID_SELF);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (Whole()) {
      return system_->get_accSelection(children);
    }
    if (children == nullptr) return E_POINTER;
    VariantInit(children);
    if (Table()) {
      // The selected row (one at most), by its child id.
      const LRESULT selected =
          SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
      if (selected >= 0) return PutLong(children, static_cast<long>(selected) + 2);
    }
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Whole() ? system_->get_accHelp(child, help) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return Whole() ? system_->get_accHelpTopic(file, child, topic) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return Whole() ? system_->get_accKeyboardShortcut(child, keys) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Whole() ? system_->get_accDefaultAction(child, action) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Whole() ? system_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return Whole() ? system_->accNavigate(direction, start, end) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (Whole()) return system_->accHitTest(x, y, child);
    if (child == nullptr) return E_POINTER;
    RECT place{};
    GetWindowRect(hwnd_, &place);
    const POINT at{x, y};
    if (row_ == kWholeControl && PtInRect(&place, at)) return PutLong(child, CHILDID_SELF);
    VariantInit(child);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Whole() ? system_->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return Whole() ? system_->put_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
  }

 private:
  bool Label() const {
    const ControlRecord* record = RecordOf(hwnd_);
    return record != nullptr && record->kind == ControlKind::TransparentLabel;
  }
  bool Table() const {
    const ControlRecord* record = RecordOf(hwnd_);
    return row_ == kWholeControl && record != nullptr && record->kind == ControlKind::ListView;
  }
  // A tab strip's children: its tabs as simple elements, then the page layers.
  long TabCount() const {
    return Tabs() ? static_cast<long>(SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0)) : 0;
  }
  bool IsTab(long id) const { return id >= 1 && id <= TabCount(); }
  HWND PageOfChild(long id) const {
    const ControlRecord* record = RecordOf(hwnd_);
    const long index = id - TabCount() - 1;
    if (!Tabs() || record == nullptr || index < 0 ||
        index >= static_cast<long>(PagesOf(*record).size())) {
      return nullptr;
    }
    return PagesOf(*record)[static_cast<std::size_t>(index)];
  }
  bool Checked(const ControlRecord& record) const {
    return (record.kind == ControlKind::CheckBox || record.kind == ControlKind::RadioButton) &&
           SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // The control itself, answered by the system's own object.
  bool Tabs() const {
    const ControlRecord* record = RecordOf(hwnd_);
    return row_ == kWholeControl && record != nullptr &&
           record->kind == ControlKind::TabbedContainer;
  }
  // The list view and the tab strip answer for themselves on every system, so that both
  // read the same: a table of rows, and the tabs followed by their pages.
  bool Own() const { return Table() || Tabs(); }
  bool Whole() const { return system_ != nullptr && row_ == kWholeControl && !Own(); }

  std::wstring Cell(const ControlRecord& list, int column) const {
    const CellTable* table = TableOf(list);
    return table != nullptr ? WideFromGbk(table->cell(row_, column)) : std::wstring();
  }
  static std::wstring Title(const ControlRecord& list, int column) {
    const CellTable* table = TableOf(list);
    if (table == nullptr || column < 0 || column >= table->columnCount()) return {};
    return WideFromGbk(table->columns()[static_cast<std::size_t>(column)].title);
  }
  static std::wstring Tip(const ControlRecord& list, int column) {
    const CellTable* table = TableOf(list);
    if (table == nullptr || column < 0 || column >= table->columnCount()) return {};
    return WideFromGbk(table->columns()[static_cast<std::size_t>(column)].toolTip);
  }

  HWND hwnd_;
  IAccessible* system_;  // the system's own object of the control, when it has one
  int row_;
};

// Answers the request for the control's accessible object with the runtime's.
LRESULT CALLBACK ReaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ReaderProc, kReaderSubclass);
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT &&
      RecordOf(hwnd) != nullptr) {
    IAccessible* system = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&system)))) {
      system = nullptr;
    }
    const ControlRecord& record = *RecordOf(hwnd);
    AccessibleObject* object = nullptr;
    const std::vector<HWND> pages = PagesOf(record);
    const auto page = std::find(pages.begin(), pages.end(), hwnd);
    if (page != pages.end()) {
      object = NewPageObject(hwnd, record.hwnd, static_cast<int>(page - pages.begin()), system);
    } else {
      object = new ReaderObject(hwnd, system, kWholeControl);
    }
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void ExposeToReaders(const ControlRecord& record) {
  if (record.hwnd == nullptr) return;
  SetWindowSubclass(record.hwnd, ReaderProc, kReaderSubclass, 0);
  for (HWND page : PagesOf(record)) SetWindowSubclass(page, ReaderProc, kReaderSubclass, 0);
}

void PeerTellNameChanged(CoreControl& label) {
  HWND hwnd = RecordOf(label).hwnd;
  if (hwnd != nullptr) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void PeerAnnounceCaption(CoreControl& label) {
  HWND hwnd = RecordOf(label).hwnd;
  if (hwnd != nullptr) AnnounceToReaders(GetAncestor(hwnd, GA_ROOT), Shown(label.caption));
}

void TellPageShown(const ControlRecord& tabs) {
  if (tabs.hwnd != nullptr) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, tabs.hwnd, OBJID_CLIENT, CHILDID_SELF);
  }
}
