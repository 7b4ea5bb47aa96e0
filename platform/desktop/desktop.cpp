#include "platform/desktop/desktop.h"

#include "platform/desktop/icon_pixmap.h"
#include "platform/desktop/raise_window.h"
#include "platform/os/process.h"
#include "resources/icons.h"

void PrepareApplication(QApplication& application) {
  QApplication::setApplicationName("qlkshell");
  QGuiApplication::setDesktopFileName("qlkshell");
  if (const IconImage* icon = FindIcon("qlk25k")) QApplication::setWindowIcon(IconQIcon(*icon));
  application.setQuitOnLastWindowClosed(false);
}

Desktop::Desktop(Platform* programs) : platform_(system_, programs) {
  system_.SetInputSource(&input_);
  system_.AddView(&view_);
  // A help button pressed while its viewer runs brings that viewer forward.
  SetWindowRaiser([](int pid) { RaiseWindowOfProcess(pid); });
}

Desktop::~Desktop() {
  SetWindowRaiser({});
  system_.RemoveView(&view_);
  system_.SetInputSource(nullptr);
}
