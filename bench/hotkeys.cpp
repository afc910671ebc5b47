// Figure 3: from a hotkey press to its effect. F8 (countdown 0) to the first
// click; F9, pressed during the pause between rounds, to the status line
// being redrawn with the stop, which is the only trace of a stop that can be
// seen from outside before the next round is due. Inside the program, each
// hop of the way, where the kernel lets the bench trace it (hop_trace.h).

#include <X11/keysym.h>

#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include "bench/figures.h"
#include "bench/hop_trace.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto pause_between_rounds = 300ms;  // the interval of each run, F9 falls inside it

struct Latencies {
  std::vector<double> received_ms;
  std::vector<double> server_ms;
  void add(const LoggedEvent& from, const LoggedEvent& to) {
    received_ms.push_back((to.received_us - from.received_us) / 1000.0);
    server_ms.push_back(static_cast<double>(to.server_ms - from.server_ms));
  }
};

// The places a hotkey passes on its way through the program, in order: the
// hook thread hears it, the UI thread takes it, the worker is launched, runs,
// and clicks; F9 is heard and taken by stop(). The hook's callback is its
// lambda: the compiler builds on_press into it.
const std::vector<HopProbe> hop_probes = {
    {"heard",
     "std::_Function_handler<void (tavori::Key), "
     "tavori::TavoriApp::_start_hotkeys(std::shared_ptr<tavori::KeyHook>)::{lambda(tavori::Key)#1}>"
     "::_M_invoke(std::_Any_data const&, tavori::Key&&)"},
    {"started", "tavori::TavoriApp::start()"},
    {"stopped", "tavori::TavoriApp::stop()"},
    {"launching", "tavori::TavoriApp::launch_worker()"},
    {"working",
     "tavori::TavoriApp::_run_worker(std::shared_ptr<tavori::RunShared>, "
     "tavori::TavoriApp*)"},
    {"clicking", "tavori::x11::(anonymous namespace)::Mouse::click_at(tavori::ScreenPos)"},
    {"clicked", "tavori::x11::(anonymous namespace)::Mouse::click_at(tavori::ScreenPos)", true},
};

// From the key as the click logger read it, each stamp's time after the one
// before it; the last hop ends where the logger saw the effect.
struct Hops {
  std::vector<std::string> names;  // each hop's end
  std::vector<std::vector<double>> ms;

  void add(long long key_us, const std::vector<HopStamp>& stamps,
           const std::vector<std::string>& path, const std::string& effect, long long effect_us) {
    std::vector<long long> ends;
    long long after = key_us - 50'000;  // the hook may read the key before the logger does
    for (const std::string& name : path) {
      const HopStamp* found = nullptr;
      for (const HopStamp& stamp : stamps) {
        if (stamp.name == name && stamp.at_us >= after) {
          found = &stamp;
          break;
        }
      }
      if (found == nullptr) {
        throw std::runtime_error("no " + name + " stamp after the key");
      }
      ends.push_back(found->at_us);
      after = found->at_us;
    }
    ends.push_back(effect_us);
    if (names.empty()) {
      names = path;
      names.push_back(effect);
      ms.resize(names.size());
    }
    long long from = key_us;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      ms[i].push_back((ends[i] - from) / 1000.0);
      from = ends[i];
    }
  }
};

struct HotkeyResults {
  Latencies start;
  Latencies stop;
  int stops_honoured = 0;
  int background_repaints = 0;
  Hops start_hops;
  Hops stop_hops;
  std::string untraced;  // why there are no hops
};

// Every event until `deadline`.
std::vector<LoggedEvent> events_until(ClickLogger& logger, Clock::time_point deadline) {
  std::vector<LoggedEvent> events;
  while (Clock::now() < deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (std::optional<LoggedEvent> event = logger.next(left)) {
      events.push_back(*event);
    }
  }
  return events;
}

const LoggedEvent& first_after(const std::vector<LoggedEvent>& events, std::size_t from,
                               LoggedEvent::Kind kind, const char* what) {
  for (std::size_t i = from; i < events.size(); ++i) {
    if (events[i].kind == kind) {
      return events[i];
    }
  }
  throw std::runtime_error(std::string("no ") + what + " was seen");
}

bool lands_on(const LoggedEvent& press, Point point) {
  return press.button.button == 1 && Point{press.button.x, press.button.y} == point;
}

std::size_t index_of_key(const std::vector<LoggedEvent>& events, const std::string& name) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == LoggedEvent::Kind::key && events[i].name == name) {
      return i;
    }
  }
  throw std::runtime_error("the " + name + " press was not seen");
}

// F8 starts a run of two rounds; after the first round's two clicks, F9 in
// the pause. The stop is honoured when the second round never comes.
void measure_one_cycle(TavoriDesktop& desktop, ClickLogger& logger, HopTrace* trace,
                       std::mt19937& random, HotkeyResults& results) {
  desktop.press_key(XK_F8);
  const std::vector<LoggedEvent> started = logger.until_presses(2, 5s);
  const std::size_t f8 = index_of_key(started, "f8");
  results.start.add(started[f8], first_after(started, f8, LoggedEvent::Kind::press, "click"));
  const std::vector<LoggedEvent> clicks = only(started, LoggedEvent::Kind::press);
  if (clicks.size() != 2 || !lands_on(clicks[0], TavoriDesktop::delete_point) ||
      !lands_on(clicks[1], TavoriDesktop::confirm_point)) {
    throw std::runtime_error("the first round's two clicks did not come where recorded");
  }
  const auto round_done = Clock::now();
  // Somewhere in the pause, well after the round's own repaints.
  std::this_thread::sleep_for(100ms + std::chrono::milliseconds(random() % 50));
  desktop.press_key(XK_F9);
  const std::vector<LoggedEvent> stopped =
      events_until(logger, round_done + pause_between_rounds + 250ms);
  const std::size_t f9 = index_of_key(stopped, "f9");
  const LoggedEvent& repaint = first_after(stopped, f9, LoggedEvent::Kind::damage, "repaint");
  results.stop.add(stopped[f9], repaint);
  results.stops_honoured += only(stopped, LoggedEvent::Kind::press).empty() ? 1 : 0;
  if (trace != nullptr) {
    const std::vector<HopStamp> stamps = trace->take();
    results.start_hops.add(started[f8].received_us, stamps,
                           {"heard", "started", "launching", "working", "clicking", "clicked"},
                           "click seen",
                           first_after(started, f8, LoggedEvent::Kind::press, "click").received_us);
    results.stop_hops.add(stopped[f9].received_us, stamps, {"heard", "stopped"}, "redraw seen",
                          repaint.received_us);
  }
}

HotkeyResults measure(const BenchPlan& plan) {
  TavoriDesktop desktop;
  desktop.start_tavori(plan.tavori);
  ClickLogger& logger = desktop.show_other_application(
      {.keys = true, .maps = false, .damage_window = desktop.window_id()});
  desktop.record_targets();
  desktop.set_fields({{Field::loop_count, "2"},
                      {Field::step_delay, "0"},
                      {Field::loop_delay, "0.3"},
                      {Field::countdown, "0"}});
  desktop.focus_elsewhere();
  HotkeyResults results;
  // A repaint with no cause (a blinking cursor, say) would pass for the stop's.
  events_until(logger, Clock::now() + 500ms);
  results.background_repaints = static_cast<int>(
      only(events_until(logger, Clock::now() + 1s), LoggedEvent::Kind::damage).size());
  const std::unique_ptr<HopTrace> trace = HopTrace::open(plan.tavori, hop_probes, results.untraced);
  std::mt19937 random(20240601);
  for (int i = 0; i < plan.hotkey_presses; ++i) {
    measure_one_cycle(desktop, logger, trace.get(), random, results);
  }
  return results;
}

std::vector<std::string> latency_row(const std::string& what, const Latencies& latencies,
                                     const std::string& extra) {
  const Summary received = summarize(latencies.received_ms);
  const Summary server = summarize(latencies.server_ms);
  return {what,
          std::to_string(received.count),
          fixed(received.p50, 3),
          fixed(received.p99, 3),
          fixed(received.max, 3),
          fixed(server.p50, 0) + " / " + fixed(server.p99, 0),
          extra};
}

// What each hop's end means, for the table.
std::string hop_end(const std::string& name) {
  static const std::map<std::string, std::string> meanings = {
      {"heard", "the hook thread has the key (`on_press`)"},
      {"started", "the UI thread takes it (`start`)"},
      {"stopped", "the UI thread takes it (`stop`)"},
      {"launching", "settings read, corner watch on: the worker is launched"},
      {"working", "the worker runs (`_run_worker`)"},
      {"clicking", "the first `click_at` begins"},
      {"clicked", "it returns: the server confirmed the click"},
      {"click seen", "the click logger reads the press"},
      {"redraw seen", "the click logger reads the status line's repaint"},
  };
  const auto found = meanings.find(name);
  return found == meanings.end() ? name : found->second;
}

void add_hop_rows(MarkdownTable& table, const std::string& key, const Hops& hops) {
  for (std::size_t i = 0; i < hops.names.size(); ++i) {
    const Summary hop = summarize(hops.ms[i]);
    table.rows.push_back({key + ", hop " + std::to_string(i + 1) + " → " + hop_end(hops.names[i]),
                          std::to_string(hop.count), fixed(hop.p50, 3), fixed(hop.p99, 3),
                          fixed(hop.max, 3), "—", "uprobes, CLOCK_MONOTONIC"});
  }
}

}  // namespace

MarkdownTable hotkey_table(const BenchPlan& plan) {
  const HotkeyResults results = measure(plan);
  MarkdownTable table;
  table.columns = {"from → to", "presses",  "p50 (ms)",
                   "p99 (ms)",  "max (ms)", "p50 / p99, server stamps (ms)",
                   "checked"};
  table.rows.push_back(latency_row("F8 (countdown 0) → first click", results.start,
                                   "both clicks of the round on their pixels"));
  table.rows.push_back(latency_row("F9 in the pause → status line redrawn", results.stop,
                                   std::to_string(results.stops_honoured) + "/" +
                                       std::to_string(plan.hotkey_presses) +
                                       " stops honoured (no second round)"));
  const double start_p99 = summarize(results.start.received_ms).p99;
  const double stop_p99 = summarize(results.stop.received_ms).p99;
  table.goals.push_back({"3. F8 (countdown 0) to the first click, p99", "under 5 ms",
                         fixed(start_p99, 3) + " ms", "—", "—", start_p99 < 5});
  table.goals.push_back({"3. F9 to the stop (status line redrawn), p99", "under 5 ms",
                         fixed(stop_p99, 3) + " ms", "—", "—",
                         stop_p99 < 5 && results.stops_honoured == plan.hotkey_presses});
  add_hop_rows(table, "F8", results.start_hops);
  add_hop_rows(table, "F9", results.stop_hops);
  table.notes = {"Repaints of Tavori's window in a second with no input before the presses: " +
                 std::to_string(results.background_repaints) + "."};
  if (!results.untraced.empty()) {
    table.notes.push_back("Not traced hop by hop: " + results.untraced + ".");
  }
  return table;
}

}  // namespace tavori::bench
