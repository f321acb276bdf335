#include "window/resize_anchors.h"

#include "platform/gui_runtime.h"
#include "window/controls.h"

const std::vector<ResizeAnchorRow>& MainWindowResizeAnchors() {
  static const std::vector<ResizeAnchorRow> rows = {
      {主选择夹, kAnchorGrowWidth | kAnchorGrowHeight},
      {列表框, kAnchorGrowWidth | kAnchorGrowHeight},
      {提醒列表框, kAnchorGrowWidth | kAnchorGrowHeight},
      {多日列表框, kAnchorGrowWidth | kAnchorGrowHeight},
      {多日说明标签, kAnchorGrowWidth},
      {多日进度标签, kAnchorGrowWidth},
      {取消提醒按钮, kAnchorMoveDown},
      {全部取消按钮, kAnchorMoveDown},
      {浏览器, kAnchorGrowWidth | kAnchorMoveDown},
      {外形框1, kAnchorGrowWidth},
  };
  return rows;
}
