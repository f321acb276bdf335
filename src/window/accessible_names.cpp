/*
 * Two fixed tables, each built on its first call and then handed out by reference for the rest of
 * the run; the layout builder stores both in the main window's layout.
 */
#include "window/accessible_names.h"

#include "window/controls.h"

const std::vector<AccessibleName>& MainWindowAccessibleNames() {
  static const std::vector<AccessibleName> names = {
      {月组合框, "月"_gbk},
      {日组合框, "日"_gbk},
      {发站组合框, "发站"_gbk},
      {到站组合框, "到站"_gbk},
      {车次组合框, "车次"_gbk},
      {列表框, "余票列表"_gbk},
      {提醒列表框, "有票提醒列表"_gbk},
      {浏览器, "天气"_gbk},
      {编辑框1, "免责声明"_gbk},
      {天数组合框, "天数"_gbk},
      {座别组合框, "座别"_gbk},
      {多日列表框, "多日余票列表"_gbk},
  };
  return names;
}

const std::vector<UnitId>& MainWindowAnnouncedLabels() {
  static const std::vector<UnitId> labels = {信息标签, 多日进度标签};
  return labels;
}
