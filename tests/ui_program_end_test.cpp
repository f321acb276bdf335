// The program's life: a start window that cannot be loaded ends the process through the
// fatal-error box; closing the main window ends the message loop, and the exit routine
// releases the three program-wide texts exactly once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/program.h"
#include "app/wiring.h"
#include "net/shared_texts.h"
#include "support/runtime_widgets.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

// Answers the first modal box that opens, after writing its text to the error output.
void AnswerTheFatalBox() {
  auto* answer = new QTimer;
  QObject::connect(answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "box says: %s\n", box->text().toUtf8().constData());
      box->accept();
    }
  });
  answer->start(10);
}

TEST(ProgramEndDeathTest, AStartWindowThatCannotBeLoadedEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WindowLayout broken = MainWindowLayout();
  broken.controls.push_back(broken.controls.front());  // the same identifier twice
  EXPECT_EXIT(
      {
        AnswerTheFatalBox();
        RunStartWindow(broken, MainWindowWiring());
      },
      testing::ExitedWithCode(EXIT_FAILURE), "box says: 载入启动窗口失败");
}

TEST(ProgramEndTest, ClosingTheWindowEndsTheProgramAndReleasesTheTextsOnce) {
  HttpProxy = "proxy.invalid:8080";
  HttpUserName = "a user name long enough to need storage of its own";
  HttpPassword = "a password long enough to need storage of its own";
  SetBrowserNavigationRecorder([](const Text&) {});
  // Close the window through the window system once it is on the screen, as the user
  // closing it does.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    QWidget* window = RuntimeWindowWidget(kMainWindow);
    if (window != nullptr && window->isVisible()) window->windowHandle()->close();
  });
  closer.start(20);

  EXPECT_EQ(ProgramEntry(), 0);
  closer.stop();
  EXPECT_EQ(RuntimeWindowWidget(kMainWindow), nullptr);
  // The exit routine runs when the program ends, not before.
  EXPECT_EQ(HttpProxy, "proxy.invalid:8080");

  RuntimeShutdown();
  const std::size_t inlineCapacity = Text().capacity();
  for (const Text* text : {&HttpProxy, &HttpUserName, &HttpPassword}) {
    EXPECT_TRUE(text->empty());
    EXPECT_EQ(text->capacity(), inlineCapacity) << "storage kept";
  }
  HttpProxy = "set after the end";
  RuntimeShutdown();
  EXPECT_EQ(HttpProxy, "set after the end") << "the exit routine ran twice";
  HttpProxy.clear();
}

}  // namespace
