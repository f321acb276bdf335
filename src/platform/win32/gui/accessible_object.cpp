/*
 * Packs the accessible objects' answers into COM out-parameters and reads child ids and tab titles
 * for them, keeping no state.
 */
#include "accessible_object.h"

#include <commctrl.h>

#include <iterator>

HRESULT PutBstr(BSTR* out, const std::wstring& text) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // Empty text still gives a non-null BSTR, so null means the allocation failed.
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutLong(VARIANT* out, long value) {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

long ChildOf(const VARIANT& child) {
  // -1 matches neither CHILDID_SELF (0) nor child ids, which start at 1.
  return child.vt == VT_I4 ? child.lVal : -1;
}

std::wstring TabTitle(HWND tabs, int index) {
  // Zero-filled, so a failed read yields an empty title.
  wchar_t title[128] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = static_cast<int>(std::size(title));
  SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return title;
}
