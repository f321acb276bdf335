// The identifiers of the main window and of its controls. The controls keep the
// program's Chinese names.
#pragma once

#include "platform/gui_layout.h"

constexpr WindowId kMainWindow = 0x52010001u;

constexpr UnitId 透明标签5 = 0x160101dau;     // date hint
constexpr UnitId 超级链接框1 = 0x160101d5u;   // home-page link (hidden)
constexpr UnitId 外形框1 = 0x160101cfu;       // banner frame
constexpr UnitId 跑马灯标签 = 0x160101d0u;    // banner label
constexpr UnitId 编辑框1 = 0x160101ccu;       // disclaimer
constexpr UnitId 时钟1 = 0x160101bbu;         // banner timer
constexpr UnitId 透明标签4 = 0x1601018bu;     // fare page note
constexpr UnitId 信息标签 = 0x160100fau;      // result summary
constexpr UnitId 浏览器 = 0x1601008fu;        // weather page
constexpr UnitId 更新时间标签 = 0x1601008au;  // update time
constexpr UnitId 透明标签3 = 0x16010089u;     // sort note
constexpr UnitId 农民工按钮 = 0x16010088u;    // migrant-worker-group query
constexpr UnitId 学生按钮 = 0x16010087u;      // student-group query
constexpr UnitId 查询按钮 = 0x16010086u;      // query
constexpr UnitId 列表框 = 0x16010085u;        // result table
constexpr UnitId 透明标签2 = 0x16010084u;     // update note
constexpr UnitId 临客选择框 = 0x16010083u;
constexpr UnitId 普快选择框 = 0x16010082u;
constexpr UnitId 快速选择框 = 0x16010081u;
constexpr UnitId 动车选择框 = 0x16010080u;
constexpr UnitId 直特选择框 = 0x1601007fu;
constexpr UnitId 特快选择框 = 0x1601007eu;
constexpr UnitId 全部选择框 = 0x1601007du;
constexpr UnitId 过路单选框 = 0x1601007cu;
constexpr UnitId 始终单选框 = 0x1601007bu;
constexpr UnitId 终到单选框 = 0x1601007au;
constexpr UnitId 始发单选框 = 0x16010079u;
constexpr UnitId 全部单选框 = 0x16010078u;
constexpr UnitId 车次组合框 = 0x16010036u;  // train number
constexpr UnitId 到站组合框 = 0x16010035u;  // arrival station
constexpr UnitId 发站组合框 = 0x16010034u;  // departure station
constexpr UnitId 日组合框 = 0x16010033u;    // day
constexpr UnitId 月组合框 = 0x16010032u;    // month
constexpr UnitId 透明标签1 = 0x16010030u;   // form legend
constexpr UnitId 主选择夹 = 0x16010003u;    // main tabs
// The page of watched trains.
constexpr UnitId 提醒列表框 = 0x160101e0u;    // watched trains
constexpr UnitId 取消提醒按钮 = 0x160101e1u;  // cancels the selected watches
constexpr UnitId 全部取消按钮 = 0x160101e2u;  // cancels every watch
constexpr UnitId 提醒时钟 = 0x160101e3u;      // the watches' schedule
// The weekday of the travel date, after the day box.
constexpr UnitId 星期标签 = 0x16010200u;
// The page of several days at a glance.
constexpr UnitId 多日说明标签 = 0x16010201u;  // the pair, filters and passengers it shows
constexpr UnitId 天数标签 = 0x16010202u;
constexpr UnitId 天数组合框 = 0x16010203u;  // how many days
constexpr UnitId 座别标签 = 0x16010204u;
constexpr UnitId 座别组合框 = 0x16010205u;  // which class the cells show
constexpr UnitId 查询这几天按钮 = 0x16010206u;
constexpr UnitId 取消多日按钮 = 0x16010207u;
constexpr UnitId 多日进度标签 = 0x16010208u;  // progress, then the summary
constexpr UnitId 多日列表框 = 0x16010209u;    // one row per train, one column per day
constexpr UnitId 多日时钟 = 0x1601020au;      // the run's pace
