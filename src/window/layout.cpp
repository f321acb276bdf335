/*
 * Builds the description of the main window: a table of controls with their places, texts and
 * starting values, the tab order and the names for screen readers. Small helpers make the longer
 * texts, the list items and the table columns that go into it. MainWindowLayout builds the whole
 * once and then hands out the same object, so the settings read on the way, such as the home page
 * address, are fixed at its first call. Some labels leave runs of blanks over which other controls
 * are placed, so those texts and the coordinates in the table have to change together.
 */
#include "window/layout.h"

#include <algorithm>
#include <string>

#include "platform/settings.h"
#include "settings/program_settings.h"
#include "window/accessible_names.h"
#include "window/controls.h"

// The table names only the fields a control sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using K = ControlKind;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kDisclaimerGrey{236, 236, 236};

// The decimal texts "1" to "count".
std::vector<Text> Numbers(int count) {
  std::vector<Text> items;
  // The number n stands at index n - 1, so selection 0 of the month and day boxes is "1". A count
  // below 1 gives an empty list.
  for (int i = 1; i <= count; ++i) items.push_back(std::to_string(i));
  return items;
}

Text Blanks(int count) {
  // `count` must not be negative: the cast would turn it into an enormous length.
  return Text(static_cast<std::size_t>(count), ' ');
}

// Built during static initialisation, so the functions that use it should not be called from the
// initialisers of static objects in other files, where it may not exist yet.
const Text kLineBreak = "\r\n";

}  // namespace

Text FormLegend(int year) {
  // One label carries the words around five boxes, and the blanks are the gaps the boxes cover. At
  // 6 pixels a byte, the label starting at 8, "日期：" and "2010年" take 12 bytes and end at 80, and
  // the month box starts at 81. Eight blanks (48 pixels) hold a box 42 wide; sixteen (96) hold a
  // station box of 96. A year of other than four digits, or a changed word, shifts everything
  // after it on the line away from its box.
  return "日期："_gbk + std::to_string(year) + "年"_gbk + Blanks(8) + "月"_gbk + Blanks(8) +
         "日"_gbk + kLineBreak + kLineBreak + "发站："_gbk + Blanks(16) + "到站："_gbk +
         Blanks(16) + "车次："_gbk + Blanks(1);
}

namespace {

Text UpdateNote() {
  // The six blanks are the place of 更新时间标签, which lies over this label. The text before them is 21
  // characters, 42 bytes or 252 pixels; from the label's left edge at 8 it ends at 260, and the
  // time label covers 264 to 296. Rewording the first line means moving that label too.
  return "余票信息每小时更新一次，本次信息更新时间为"_gbk + Blanks(6) + "。"_gbk + Blanks(1) +
         kLineBreak + kLineBreak + "'--'代表无此席别，'0'代表票已售完。"_gbk;
}

Text Disclaimer() {
  // Two breaks: the first ends the current line and the second leaves an empty one before what
  // follows.
  const Text paragraph = kLineBreak + kLineBreak;
  // Takes plain UTF-8 literals and converts them itself, so headings and bodies are passed without
  // the _gbk suffix; text already in GBK would be converted a second time.
  auto section = [&](const char* heading, const char* body) {
    return paragraph + GbkFromUtf8(heading) + " " + kLineBreak + GbkFromUtf8(body);
  };
  // Adjacent literals are joined before the suffix applies, so the single _gbk after the last
  // piece covers the whole paragraph.
  return kLineBreak + Blanks(54) + "软件声明"_gbk + paragraph +
         "本软件是一款免费的火车余票查询工具，供旅客出行前了解各次列车的剩余票额。使用本软件"
         "即表示您已阅读并同意以下条款；如不同意，请停止使用并删除本软件。"_gbk +
         section("知识产权",
                 "本软件的程序、界面及文档的著作权归作者所有。您可以免费使用、复制和传播本软件，"
                 "但不得修改、反向工程、出租或出售本软件，也不得将其用于任何违法用途。") +
         section("免责声明",
                 "本软件显示的余票信息来自铁路客票服务公开的查询页面，仅供参考，具体以车站提供"
                 "的信息为准。由于网络延迟、数据更新周期及服务方调整等原因，查询结果可能与实际"
                 "情况不符。作者不对信息的准确性、完整性和及时性作任何保证，也不承担因使用或无法"
                 "使用本软件而造成的任何直接或间接损失。本软件不提供购票、订票或代售服务。") +
         section("软件链接",
                 "本软件中的天气页面及作者主页等链接指向第三方网站，其内容由相应网站负责，与本"
                 "软件无关。访问这些网站时请遵守其使用条款，并自行判断其内容的可靠性。") +
         section("条款修订",
                 "作者有权随时修订本声明的内容，修订后的声明随新版本软件一同发布，不另行通知。"
                 "您继续使用本软件即视为接受修订后的条款。") +
         section("法律适用",
                 "本声明的订立、解释及争议的解决均适用中华人民共和国法律。如本声明的任何条款"
                 "被认定为无效，不影响其余条款的效力。") +
         kLineBreak;
}

// Under the disclaimer: the version, the licence, where the settings file lies, and how a
// real ticketing host replaces the sample data.
Text AboutLines() {
  // The settings path comes as UTF-8 and is converted, since the rest of the caption is GBK and
  // one text cannot mix the two. The version is joined as it is.
  return kLineBreak + "版本："_gbk + ProgramVersion() + kLineBreak +
         "许可：MIT 许可证（随本软件附带的 LICENSE 文件）"_gbk + kLineBreak + "设置文件："_gbk +
         GbkFromUtf8(SettingsFilePath()) + kLineBreak +
         "未设置余票查询服务时，本软件自带的示例数据服务代为应答。要查询真实的余票，请在设置文件的"
         " [hosts] 一节写 ticket = 主机:端口（天气页面为 weather 与 mobile_weather，作者主页为"
         " home_page），或设置环境变量 QUENLOR_TICKET_HOST，然后重新启动本软件。"_gbk +
         kLineBreak;
}

// The first of the result list's seat and berth class columns (硬座).
constexpr std::size_t kFirstSeatClassColumn = 7;

// The order matters beyond the display: kFirstSeatClassColumn is an index into this list, counted
// from "ID" as 0, and SeatClassItems takes every column from there to the end as a class. A column
// inserted before 硬座 moves that index, and one added after 无座 would turn up in the class box. The
// widths add up to 765 of the table's 783 pixels.
std::vector<ListColumn> ResultColumns() {
  return {
      {"ID"_gbk, 25, Alignment::Left, "序号"_gbk},
      {"车次"_gbk, 130, Alignment::Centre, Text()},
      {"发站"_gbk, 50, Alignment::Centre, Text()},
      {"到站"_gbk, 50, Alignment::Centre, Text()},
      {"发时"_gbk, 50, Alignment::Centre, "发车时间"_gbk},
      {"到时"_gbk, 50, Alignment::Left, "到达时间"_gbk},
      {"历时"_gbk, 50, Alignment::Centre, Text()},
      {"硬座"_gbk, 40, Alignment::Centre, "硬座余票"_gbk},
      {"软座"_gbk, 40, Alignment::Centre, "软座余票"_gbk},
      {"硬卧"_gbk, 40, Alignment::Centre, "硬卧余票"_gbk},
      {"软卧"_gbk, 40, Alignment::Centre, "软卧余票"_gbk},
      {"一等座"_gbk, 50, Alignment::Centre, "一等座余票"_gbk},
      {"二等座"_gbk, 50, Alignment::Centre, "二等座余票"_gbk},
      {"高级软卧"_gbk, 60, Alignment::Centre, "高级软卧余票"_gbk},
      {"无座"_gbk, 40, Alignment::Centre, "无座余票"_gbk},
  };
}

// The widths add up to 760 of the 776 pixels of 提醒列表框. The status column gets the most, as it
// holds the list of classes with tickets or the reason of a failure.
std::vector<ListColumn> WatchColumns() {
  return {
      {"车次"_gbk, 100, Alignment::Centre, Text()},
      {"日期"_gbk, 80, Alignment::Centre, Text()},
      {"发站→到站"_gbk, 160, Alignment::Centre, Text()},
      {"上次查询"_gbk, 80, Alignment::Centre, "上次查询的时间"_gbk},
      {"状态"_gbk, 340, Alignment::Left, Text()},
  };
}

// The numbers of days a run may cover, and the default among them.
constexpr int kDayCounts[] = {3, 5, 7, 10, 15};
// Has to be one of kDayCounts; otherwise DefaultDayCountItem falls back to the first entry, 3
// days.
constexpr int kDefaultDayCount = 7;

std::vector<Text> DayCountItems() {
  std::vector<Text> items;
  // The items keep the order of kDayCounts, so an item's index in the box is also its index in
  // that array.
  for (const int count : kDayCounts) items.push_back(std::to_string(count));
  return items;
}

int DefaultDayCountItem() {
  // Looks the default up by value, so that kDayCounts can be extended or reordered without
  // touching the selection. As it stands, 7 is found at index 2.
  for (std::size_t i = 0; i < std::size(kDayCounts); ++i)
    if (kDayCounts[i] == kDefaultDayCount) return static_cast<int>(i);
  return 0;
}

// "全部座别", then the classes of the result list in its column order.
std::vector<Text> SeatClassItems() {
  // This entry comes first, so it is the one selected at the start (selection 0), and it shifts
  // the classes by one: item 1 is 硬座, column 7 of the result list, and item 8 is 无座, column 14.
  std::vector<Text> items = {"全部座别"_gbk};
  const std::vector<ListColumn> columns = ResultColumns();
  // Reads the titles from the result columns instead of repeating them, so that a renamed class
  // changes in both places.
  for (std::size_t c = kFirstSeatClassColumn; c < columns.size(); ++c)
    items.push_back(columns[c].title);
  return items;
}

// The font of the tab captions: the serif CJK face, 12-pixel characters.
FontChoice TabFont() {
  return FontChoice{"宋体"_gbk, 12, false};
}

// The banner label is as wide as its caption (a byte takes half of a 12-pixel cell), and
// never narrower than the 376 pixels the layout gives it, so that any home-page address
// is shown whole; the banner restarts once it has moved its whole width past the frame.
int BannerLabelWidth(const Text& caption) {
  constexpr int kLayoutWidth = 376;
  constexpr int kPixelsPerByte = 6;
  // The notice alone is 46 bytes. With two brackets and an address of 14 bytes the caption has 62,
  // or 372 pixels, and the label keeps its 376; one byte more gives 378 and the label grows.
  return std::max(kLayoutWidth, static_cast<int>(caption.size()) * kPixelsPerByte);
}

}  // namespace

// Controls name their parent by identifier, so an entry may refer to one further down: 主选择夹 comes
// last, though most controls lie on it. 浏览器 has no parent and starts at 386, just below the 384
// pixels of the tab box, which keeps it in view whichever page is open. A new control needs its
// own identifier in controls.h, a place in tabOrder if the keyboard should reach it, and an
// accessible name if it has no caption.
WindowLayout BuildMainWindowLayout() {
  // Read once, so that the link box's caption, its target and the banner all show the same
  // address.
  const Text homePage = HomePageAddress();
  // Kept in a variable because the banner label needs it twice, as its caption and to work out its
  // width; the two must come from the same text.
  const Text bannerCaption = BannerCaption(homePage);
  // Designated initialisers must follow the order in which the fields are declared. In the table,
  // `page` counts from 1 in the order of pageCaptions: 1 is 余票查询, 3 关于, 4 有票提醒 and 5 多日余票. A
  // caption inserted among them would leave the controls of every later page on the wrong tab
  // unless their numbers move too.
  WindowLayout layout{
      .id = kMainWindow, .left = 50, .top = 50, .width = 800, .height = 580, .title = "Quenlor"};
  // clang-format off
  layout.controls = {
    {.id = 透明标签5, .kind = K::TransparentLabel, .name = "透明标签5"_gbk,
     .parent = 主选择夹, .page = 1, .left = 236, .top = 41, .width = 270, .height = 24,
     .caption = "※查询日期根据各地车站可提前买票时间做选择。"_gbk, .textColour = kBlack},
    {.id = 超级链接框1, .kind = K::HyperlinkBox, .name = "超级链接框1"_gbk,
     .parent = 主选择夹, .page = 1, .left = 648, .top = 40, .width = 136, .height = 16,
     .caption = homePage, .visible = false, .linkTarget = homePage},
    {.id = 外形框1, .kind = K::ShapeBox, .name = "外形框1"_gbk,
     .left = 128, .top = 0, .width = 664, .height = 30},
    {.id = 跑马灯标签, .kind = K::TransparentLabel, .name = "跑马灯标签"_gbk,
     .parent = 外形框1, .left = 285, .top = 9, .width = BannerLabelWidth(bannerCaption),
     .height = 16, .caption = bannerCaption, .textColour = kRed, .handPointer = true},
    {.id = 编辑框1, .kind = K::EditBox, .name = "编辑框1"_gbk,
     .parent = 主选择夹, .page = 3, .left = 8, .top = 40, .width = 776, .height = 336,
     .caption = Disclaimer() + AboutLines(), .background = kDisclaimerGrey,
     .readOnly = true, .verticalScrollBar = true, .wordWrap = true},
    {.id = 时钟1, .kind = K::Timer, .name = "时钟1"_gbk,
     .parent = 主选择夹, .page = 1, .left = 616, .top = 40, .width = 24, .height = 24,
     .timerInterval = 200},
    {.id = 透明标签4, .kind = K::TransparentLabel, .name = "透明标签4"_gbk,
     .parent = 主选择夹, .page = 2, .left = 8, .top = 48, .width = 256, .height = 32,
     .caption = "开发中。。。"_gbk, .textColour = kBlack},
    {.id = 信息标签, .kind = K::TransparentLabel, .name = "信息标签"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 192, .width = 606, .height = 24,
     .textColour = kGreen},
    {.id = 浏览器, .kind = K::WebBrowser, .name = "浏览器"_gbk,
     .left = 1, .top = 386, .width = 790, .height = 160},
    {.id = 更新时间标签, .kind = K::TransparentLabel, .name = "更新时间标签"_gbk,
     .parent = 主选择夹, .page = 1, .left = 264, .top = 145, .width = 32, .height = 16,
     .caption = "--:--", .textColour = kRed},
    {.id = 透明标签3, .kind = K::TransparentLabel, .name = "透明标签3"_gbk,
     .parent = 主选择夹, .page = 1, .left = 614, .top = 184, .width = 178, .height = 30,
     .caption = "※以下信息默认按列车发时排序。"_gbk, .textColour = kBlack},
    {.id = 农民工按钮, .kind = K::Button, .name = "农民工按钮"_gbk,
     .parent = 主选择夹, .page = 1, .left = 657, .top = 115, .width = 104, .height = 24,
     .caption = "农民工团体查询"_gbk},
    {.id = 学生按钮, .kind = K::Button, .name = "学生按钮"_gbk,
     .parent = 主选择夹, .page = 1, .left = 545, .top = 115, .width = 104, .height = 24,
     .caption = "学生团体查询"_gbk},
    {.id = 查询按钮, .kind = K::Button, .name = "查询按钮"_gbk,
     .parent = 主选择夹, .page = 1, .left = 481, .top = 115, .width = 56, .height = 24,
     .caption = "查询"_gbk},
    {.id = 列表框, .kind = K::ListView, .name = "列表框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 216, .width = 783, .height = 160,
     .textColour = kBlack, .background = kWhite, .columns = ResultColumns()},
    {.id = 透明标签2, .kind = K::TransparentLabel, .name = "透明标签2"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 146, .width = 320, .height = 48,
     .caption = UpdateNote(), .textColour = kBlue},
    {.id = 临客选择框, .kind = K::CheckBox, .name = "临客选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 376, .top = 121, .width = 48, .height = 16,
     .caption = "临客"_gbk, .checked = true},
    {.id = 普快选择框, .kind = K::CheckBox, .name = "普快选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 314, .top = 121, .width = 48, .height = 16,
     .caption = "普快"_gbk, .checked = true},
    {.id = 快速选择框, .kind = K::CheckBox, .name = "快速选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 252, .top = 121, .width = 48, .height = 16,
     .caption = "快速"_gbk, .checked = true},
    {.id = 动车选择框, .kind = K::CheckBox, .name = "动车选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 190, .top = 121, .width = 48, .height = 16,
     .caption = "动车"_gbk, .checked = true},
    {.id = 直特选择框, .kind = K::CheckBox, .name = "直特选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 128, .top = 121, .width = 48, .height = 16,
     .caption = "直特"_gbk, .checked = true},
    {.id = 特快选择框, .kind = K::CheckBox, .name = "特快选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 68, .top = 121, .width = 48, .height = 16,
     .caption = "特快"_gbk, .checked = true},
    {.id = 全部选择框, .kind = K::CheckBox, .name = "全部选择框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 121, .width = 48, .height = 16,
     .caption = "全部"_gbk, .checked = true},
    {.id = 过路单选框, .kind = K::RadioButton, .name = "过路单选框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 272, .top = 94, .width = 56, .height = 16,
     .caption = "过路"_gbk},
    {.id = 始终单选框, .kind = K::RadioButton, .name = "始终单选框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 190, .top = 94, .width = 74, .height = 16,
     .caption = "始发终到"_gbk},
    {.id = 终到单选框, .kind = K::RadioButton, .name = "终到单选框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 128, .top = 94, .width = 56, .height = 16,
     .caption = "终到"_gbk},
    {.id = 始发单选框, .kind = K::RadioButton, .name = "始发单选框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 68, .top = 94, .width = 56, .height = 16,
     .caption = "始发"_gbk},
    {.id = 全部单选框, .kind = K::RadioButton, .name = "全部单选框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 94, .width = 56, .height = 16,
     .caption = "全部"_gbk, .checked = true},
    {.id = 车次组合框, .kind = K::ComboBox, .name = "车次组合框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 304, .top = 66, .width = 176, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::PickOnly},
    {.id = 到站组合框, .kind = K::ComboBox, .name = "到站组合框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 176, .top = 66, .width = 96, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::Editable},
    {.id = 发站组合框, .kind = K::ComboBox, .name = "发站组合框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 40, .top = 66, .width = 96, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::Editable},
    {.id = 日组合框, .kind = K::ComboBox, .name = "日组合框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 144, .top = 42, .width = 42, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::PickOnly,
     .items = Numbers(31), .selection = 0},
    {.id = 月组合框, .kind = K::ComboBox, .name = "月组合框"_gbk,
     .parent = 主选择夹, .page = 1, .left = 81, .top = 42, .width = 42, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::PickOnly,
     .items = Numbers(12), .selection = 0},
    {.id = 透明标签1, .kind = K::TransparentLabel, .name = "透明标签1"_gbk,
     .parent = 主选择夹, .page = 1, .left = 8, .top = 46, .width = 512, .height = 64,
     .caption = FormLegend(2010), .textColour = kBlack},
    {.id = 提醒时钟, .kind = K::Timer, .name = "提醒时钟"_gbk,
     .parent = 主选择夹, .page = 1, .left = 616, .top = 40, .width = 24, .height = 24,
     .timerInterval = 1000},
    {.id = 提醒列表框, .kind = K::ListView, .name = "提醒列表框"_gbk,
     .parent = 主选择夹, .page = 4, .left = 8, .top = 40, .width = 776, .height = 300,
     .textColour = kBlack, .background = kWhite, .columns = WatchColumns()},
    {.id = 取消提醒按钮, .kind = K::Button, .name = "取消提醒按钮"_gbk,
     .parent = 主选择夹, .page = 4, .left = 8, .top = 348, .width = 80, .height = 24,
     .caption = "取消提醒"_gbk},
    {.id = 全部取消按钮, .kind = K::Button, .name = "全部取消按钮"_gbk,
     .parent = 主选择夹, .page = 4, .left = 96, .top = 348, .width = 80, .height = 24,
     .caption = "全部取消"_gbk},
    {.id = 星期标签, .kind = K::TransparentLabel, .name = "星期标签"_gbk,
     .parent = 主选择夹, .page = 1, .left = 202, .top = 46, .width = 30, .height = 16,
     .textColour = kBlack},
    {.id = 多日说明标签, .kind = K::TransparentLabel, .name = "多日说明标签"_gbk,
     .parent = 主选择夹, .page = 5, .left = 8, .top = 40, .width = 776, .height = 16,
     .caption = "请先在余票查询页查询，再选“查看这几天”或按“查询这几天”。"_gbk,
     .textColour = kBlack},
    {.id = 天数标签, .kind = K::TransparentLabel, .name = "天数标签"_gbk,
     .parent = 主选择夹, .page = 5, .left = 8, .top = 66, .width = 36, .height = 16,
     .caption = "天数："_gbk, .textColour = kBlack},
    {.id = 天数组合框, .kind = K::ComboBox, .name = "天数组合框"_gbk,
     .parent = 主选择夹, .page = 5, .left = 44, .top = 62, .width = 48, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::PickOnly,
     .items = DayCountItems(), .selection = DefaultDayCountItem()},
    {.id = 座别标签, .kind = K::TransparentLabel, .name = "座别标签"_gbk,
     .parent = 主选择夹, .page = 5, .left = 104, .top = 66, .width = 36, .height = 16,
     .caption = "座别："_gbk, .textColour = kBlack},
    {.id = 座别组合框, .kind = K::ComboBox, .name = "座别组合框"_gbk,
     .parent = 主选择夹, .page = 5, .left = 140, .top = 62, .width = 88, .height = 20,
     .textColour = kBlack, .background = kWhite, .comboStyle = ComboStyle::PickOnly,
     .items = SeatClassItems(), .selection = 0},
    {.id = 查询这几天按钮, .kind = K::Button, .name = "查询这几天按钮"_gbk,
     .parent = 主选择夹, .page = 5, .left = 240, .top = 60, .width = 80, .height = 24,
     .caption = "查询这几天"_gbk},
    {.id = 取消多日按钮, .kind = K::Button, .name = "取消多日按钮"_gbk,
     .parent = 主选择夹, .page = 5, .left = 328, .top = 60, .width = 56, .height = 24,
     .caption = "取消"_gbk},
    {.id = 多日进度标签, .kind = K::TransparentLabel, .name = "多日进度标签"_gbk,
     .parent = 主选择夹, .page = 5, .left = 396, .top = 66, .width = 388, .height = 16,
     .textColour = kGreen},
    {.id = 多日列表框, .kind = K::ListView, .name = "多日列表框"_gbk,
     .parent = 主选择夹, .page = 5, .left = 8, .top = 90, .width = 776, .height = 286,
     .textColour = kBlack, .background = kWhite, .columns = SeveralDaysTrainColumns()},
    {.id = 多日时钟, .kind = K::Timer, .name = "多日时钟"_gbk,
     .parent = 主选择夹, .page = 1, .left = 616, .top = 40, .width = 24, .height = 24,
     .timerInterval = 100},
    {.id = 主选择夹, .kind = K::TabbedContainer, .name = "主选择夹"_gbk,
     .left = 0, .top = 0, .width = 794, .height = 384, .font = TabFont(),
     .pageCaptions = {"余票查询"_gbk, "票价查询 "_gbk, "关于"_gbk, "有票提醒"_gbk,
                      "多日余票"_gbk}},
  };
  // clang-format on
  // The reading order of the form: the date, the stations and the train, how the trains
  // use the stations, the classes, the three queries, the result table; the disclaimer on
  // its page; the watched trains and their two buttons; the weather page under every page.
  layout.tabOrder = {
      月组合框,     日组合框,   发站组合框,   到站组合框,   车次组合框, 全部单选框, 始发单选框,
      终到单选框,   始终单选框, 过路单选框,   全部选择框,   特快选择框, 直特选择框, 动车选择框,
      快速选择框,   普快选择框, 临客选择框,   查询按钮,     学生按钮,   农民工按钮, 列表框,
      编辑框1,      提醒列表框, 取消提醒按钮, 全部取消按钮, 天数组合框, 座别组合框, 查询这几天按钮,
      取消多日按钮, 多日列表框, 浏览器,
  };
  // This list and the next refer to controls by identifier, and each identifier in them has its
  // entry in the table above; a control removed there has to go from them as well.
  layout.accessibleNames = MainWindowAccessibleNames();
  layout.announcedLabels = MainWindowAnnouncedLabels();
  return layout;
}

// Only the columns that describe the train. They take 280 of the 776 pixels of 多日列表框 and leave 496
// for the days, about 33 each in a run of 15.
std::vector<ListColumn> SeveralDaysTrainColumns() {
  return {
      {"车次"_gbk, 60, Alignment::Centre, Text()},
      {"发站"_gbk, 50, Alignment::Centre, Text()},
      {"到站"_gbk, 50, Alignment::Centre, Text()},
      {"发时"_gbk, 40, Alignment::Centre, "发车时间"_gbk},
      {"到时"_gbk, 40, Alignment::Centre, "到达时间"_gbk},
      {"历时"_gbk, 40, Alignment::Centre, Text()},
  };
}

Text ProgramVersion() {
  return QUENLOR_VERSION;
}

// Reduces the address to what a reader needs, without scheme or closing slash, and puts it in
// brackets after the notice. Those cuts have to come before the comparison with the sample host.
Text BannerCaption(const Text& homePage) {
  Text address = homePage;
  for (const Text& scheme : {Text("http://"), Text("https://")}) {
    if (address.compare(0, scheme.size(), scheme) == 0) {
      address.erase(0, scheme.size());
      break;
    }
  }
  // The test for empty is needed because an address that was nothing but a scheme has no last
  // character to look at. One slash is removed, and a path before it stays.
  if (!address.empty() && address.back() == '/') address.pop_back();
  const Text notice = "余票查询结果仅供参考，具体以车站提供信息为准。"_gbk;
  // The sample service that the program started itself is named for what it is.
  const std::string sample = SampleServiceHost();
  // Without the first test, an empty address would equal an empty sample host and the banner would
  // announce sample data when there is none.
  if (!sample.empty() && address == sample) return notice + "（示例数据，"_gbk + sample + "）"_gbk;
  return notice + "(" + address + ")";
}

// The first call reads the settings and the sample host, and later changes to either do not reach
// the layout. It should therefore come only once both are settled, or the banner will not name the
// sample service. The reference stays valid until the program ends.
const WindowLayout& MainWindowLayout() {
  static const WindowLayout layout = BuildMainWindowLayout();
  return layout;
}
