#include "platform/desktop/display_check.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_previous = nullptr;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (g_previous != nullptr) g_previous(type, context, message);
    return;
  }
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "qlkshell: cannot open the display%s%s: %s\n",
               display != nullptr ? " " : "", display != nullptr ? display : "",
               qPrintable(message.section('\n', 0, 0)));
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

bool DisplayNamed() {
  return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

StartupGuard::StartupGuard() { g_previous = qInstallMessageHandler(StartupMessage); }

StartupGuard::~StartupGuard() {
  qInstallMessageHandler(g_previous);
  g_previous = nullptr;
}
