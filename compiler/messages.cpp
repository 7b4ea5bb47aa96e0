#include "compiler/messages.h"

#include "platform/platform.h"

unsigned Start = 0;
unsigned Title = 0;

namespace {

std::string g_subject;

int ShowCode(unsigned text_id, unsigned caption_id, UINT icon) {
  char text[200];
  char caption[50];
  LoadString(hInstance, text_id, text, sizeof text);
  LoadString(hInstance, caption_id, caption, sizeof caption);
  std::string subject = std::move(g_subject);
  g_subject.clear();
  return MessageBox(MainWindow, text, caption, icon, subject);
}

}  // namespace

int InfoBox(unsigned text_id, unsigned caption_id) {
  return ShowCode(text_id, caption_id, MB_ICONINFORMATION);
}

int ErrorMessage(unsigned text_id, unsigned caption_id) {
  return ShowCode(text_id, caption_id, MB_ICONSTOP);
}

void ReportError(unsigned text_id, std::string_view subject) {
  Start = text_id;
  Title = 1;
  g_subject = subject;
  ErrorMessage(Start, Title);
}
