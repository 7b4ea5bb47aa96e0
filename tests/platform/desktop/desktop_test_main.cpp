// The desktop tests run under Qt's offscreen platform (no X server needed)
// inside one QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/desktop.h"

namespace {

QtMessageHandler g_qt_messages = nullptr;

// The offscreen platform says, for every window shown, what it cannot do
// (raise a window, pass on size hints); those lines would bury the rest.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  if (g_qt_messages != nullptr) g_qt_messages(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  g_qt_messages = qInstallMessageHandler(QuietOffscreenNotes);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    // Qt wants a private runtime folder; one per user, kept between runs,
    // keeps its warning away.
    std::string runtime = QDir::tempPath().toStdString() + "/qlkshell-tests-" + std::to_string(::getuid());
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  QApplication application(argc, argv);
  PrepareApplication(application);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
