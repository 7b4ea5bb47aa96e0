#include "platform/desktop/raise_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()),
      nullptr);
  xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The 32-bit values of a window's property, or none.
std::vector<uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type) {
  std::vector<uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

}  // namespace

bool RaiseWindowOfProcess(int pid) {
  if (QGuiApplication::platformName() != "xcb") return false;
  Connection connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get())) return false;
  xcb_connection_t* c = connection.get();
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_atom_t client_list = Atom(c, "_NET_CLIENT_LIST");
  xcb_atom_t wm_pid = Atom(c, "_NET_WM_PID");
  xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  if (client_list == XCB_ATOM_NONE || wm_pid == XCB_ATOM_NONE || active == XCB_ATOM_NONE) return false;

  // The program's windows; one on the screen rather than one minimized.
  xcb_window_t chosen = XCB_WINDOW_NONE;
  for (uint32_t window : Property(c, root, client_list, XCB_ATOM_WINDOW)) {
    std::vector<uint32_t> owner = Property(c, window, wm_pid, XCB_ATOM_CARDINAL);
    if (owner.empty() || owner[0] != static_cast<uint32_t>(pid)) continue;
    if (chosen == XCB_WINDOW_NONE) chosen = window;
    if (Viewable(c, window)) {
      chosen = window;
      break;
    }
  }
  if (chosen == XCB_WINDOW_NONE) return false;
  {
    xcb_window_t window = chosen;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    // Source 2, as a task bar asks: the user pressed for this window, so the
    // manager's focus-stealing rules for programs do not apply.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip, so that the server has taken the request before this
    // connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  return true;
}
