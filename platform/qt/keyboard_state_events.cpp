#include "platform/qt/keyboard_state_events.h"

#include <xcb/xcb.h>
// The protocol header names a field `explicit`, which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <QGuiApplication>

namespace tavori::qt {

void ignore_pointer_buttons_in_keyboard_state() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) {
    return;
  }
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (xkb == nullptr || xkb->present == 0) {
    return;
  }
  // Changes only the pointer-buttons detail of the state events; every
  // other event and detail stays as Qt selected it.
  xcb_xkb_select_events_details_t details{};
  details.affectState = XCB_XKB_STATE_PART_POINTER_BUTTONS;
  details.stateDetails = 0;
  xcb_xkb_select_events_aux(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY,
                            /*clear=*/0, /*selectAll=*/0,
                            /*affectMap=*/0, /*map=*/0, &details);
  xcb_flush(connection);
}

}  // namespace tavori::qt
