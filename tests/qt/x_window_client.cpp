#include "tests/qt/x_window_client.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tavori::qt::testing {

namespace {

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Connection connect_to(const std::string& display) {
  Connection connection(xcb_connect(display.c_str(), nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) {
    throw std::runtime_error("cannot connect to " + display);
  }
  return connection;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr),
      &std::free);
  if (!reply) {
    throw std::runtime_error(std::string("no atom ") + name);
  }
  return reply->atom;
}

}  // namespace

SizeLimits read_size_limits(const std::string& display, std::uint32_t window) {
  Connection connection = connect_to(display);
  // WM_SIZE_HINTS: flags, x, y, width, height, min w/h, max w/h, ... (ICCCM 4.1.2.3)
  constexpr std::uint32_t program_min_size = 1u << 4;
  constexpr std::uint32_t program_max_size = 1u << 5;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection.get(),
                             xcb_get_property(connection.get(), 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                              XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                             nullptr),
      &std::free);
  SizeLimits limits;
  if (!reply || xcb_get_property_value_length(reply.get()) < 9 * 4) {
    return limits;
  }
  const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  limits.has_minimum = (hints[0] & program_min_size) != 0;
  limits.has_maximum = (hints[0] & program_max_size) != 0;
  limits.min_width = static_cast<int>(hints[5]);
  limits.min_height = static_cast<int>(hints[6]);
  limits.max_width = static_cast<int>(hints[7]);
  limits.max_height = static_cast<int>(hints[8]);
  return limits;
}

void send_close_request(const std::string& display, std::uint32_t window) {
  Connection connection = connect_to(display);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom(connection.get(), "WM_PROTOCOLS");
  message.data.data32[0] = atom(connection.get(), "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // A round trip, so the server has handled the message before we hang up.
  std::free(
      xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
}

}  // namespace tavori::qt::testing
