// Times what a reader sees: from a key sent to a program's window (XTest) to the last
// pixels that change on the screen for it (XDamage), on a real X server such as Xvfb. Two
// programs run side by side and take turns, A B A B, so that the machine's moods touch both
// alike; medians and spread are printed, and the ratio of A to B.
//   damage_timer RUNS KEYS [--load PID] -- PROGRAM_A [ARG...] -- PROGRAM_B [ARG...]
//   damage_timer RUNS start -- PROGRAM_A [ARG...] -- PROGRAM_B [ARG...]
// "start" times start-up instead: from starting the program to the last pixels it draws on
// the screen (nothing more for 300 ms), each run a new process, ended after it; a first start
// of each program comes before, not counted.
// KEYS is an X key name with optional modifiers ("ctrl+Next", "Return"), or "click:X,Y" for
// a click of the left button at that place in the window, timed from its release; several,
// separated by commas, are sent in turn and only the last is timed ("ctrl+b,Return": open the
// shelf's first book). With --load, the process PID (a background load) runs only during A's turns:
// it is continued before each of them and stopped before each of B's. With --after KEYS, those
// keys follow each timed input, untimed (Escape: close the dialog it opened). With --screen,
// the damage of every window counts, a dialog's too, not only the program's main window. With
// --titled TEXT, each program's window is the first whose name holds TEXT (the window the
// other program took aside). With --quiet MS, painting is over after MS without damage (200
// after an input, 300 at start-up): under Wine the caret hides at once and the page comes later.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "median.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  std::vector<char*> argv;
  pid_t pid = 0;
  Window window = 0;
  Damage damage = 0;
  std::vector<double> first_ms, last_ms;
};

Display* g_display = nullptr;
int g_damage_event = 0;
bool g_whole_screen = false;  // --screen: a dialog's pixels count too
double g_quiet_ms = 0;        // --quiet: painting is over after this long without damage

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The next X event within `timeout_ms`, or false. Damage is taken back at once, so that
// the next change of any window is reported again, whoever waits for it.
bool NextEvent(XEvent* event, double timeout_ms) {
  const auto start = Clock::now();
  for (;;) {
    if (XPending(g_display)) {
      XNextEvent(g_display, event);
      if (event->type == g_damage_event + XDamageNotify) {
        XDamageSubtract(g_display, reinterpret_cast<XDamageNotifyEvent*>(event)->damage, None,
                        None);
      }
      return true;
    }
    const double left = timeout_ms - Since(start);
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(g_display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
}

// The damage of the whole screen, made once: what any window draws shows on the root.
Damage ScreenDamage() {
  static const Damage damage = [] {
    const Window root = DefaultRootWindow(g_display);
    XSelectInput(g_display, root, SubstructureNotifyMask);
    return XDamageCreate(g_display, root, XDamageReportNonEmpty);
  }();
  return damage;
}

bool IsDamageOf(const XEvent& event, const Program& program) {
  if (event.type != g_damage_event + XDamageNotify) return false;
  const Damage damage = reinterpret_cast<const XDamageNotifyEvent&>(event).damage;
  return damage == (g_whole_screen ? ScreenDamage() : program.damage);
}

// The window's name: _NET_WM_NAME in UTF-8, else WM_NAME's bytes whatever their encoding
// (XFetchName gives nothing for a name that is not Latin-1, such as a Chinese title).
std::string NameOf(Window window) {
  const Atom utf8_name = XInternAtom(g_display, "_NET_WM_NAME", False);
  for (Atom property : {utf8_name, static_cast<Atom>(XA_WM_NAME)}) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      std::string name(reinterpret_cast<char*>(data), format == 8 ? count : 0);
      XFree(data);
      if (!name.empty()) return name;
    }
  }
  return {};
}

// A viewable top-level window of size whose name holds `title` (any name when it is empty),
// not yet taken by the other program, or 0.
Window FindTitled(const std::string& title, Window taken) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(g_display, DefaultRootWindow(g_display), &root, &parent, &children, &count)) {
    return 0;
  }
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (children[i] == taken || !XGetWindowAttributes(g_display, children[i], &attributes) ||
        attributes.map_state != IsViewable || attributes.override_redirect ||
        attributes.width <= 32 || attributes.height <= 32) {
      continue;
    }
    if (title.empty() || NameOf(children[i]).find(title) != std::string::npos) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// Starts the program and waits for its top-level window to be mapped: the first of size, or
// with --titled the first whose name holds that text (Wine maps helper windows of its own, and
// names the window only as it maps it).
bool Launch(Program& program, const std::string& title, Window taken) {
  XSelectInput(g_display, DefaultRootWindow(g_display), SubstructureNotifyMask);
  XSync(g_display, False);
  if (posix_spawn(&program.pid, program.argv[0], nullptr, nullptr, program.argv.data(), environ) !=
      0) {
    return false;
  }
  const auto start = Clock::now();
  XEvent event;
  while (Since(start) < 30000) {
    NextEvent(&event, 100);  // the name may come after the map: look again now and then
    program.window = FindTitled(title, taken);
    if (program.window) {
      std::fprintf(stderr, "%s: watching window 0x%lx \"%s\"\n",
                   program.argv[program.argv.size() > 2 ? 1 : 0], program.window,
                   NameOf(program.window).c_str());
      program.damage = XDamageCreate(g_display, program.window, XDamageReportNonEmpty);
      return true;
    }
  }
  return false;
}

// Lets the window finish whatever it is painting: no damage for `quiet_ms`, or at most 3 s (a
// blinking caret is never quiet for long).
void Settle(double quiet_ms) {
  constexpr double kLongestSettle = 3000;
  const auto start = Clock::now();
  XEvent event;
  while (Since(start) < kLongestSettle && NextEvent(&event, quiet_ms)) {
  }
}

void SendKeys(const std::vector<KeyCode>& keys) {
  for (KeyCode key : keys) XTestFakeKeyEvent(g_display, key, True, CurrentTime);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    XTestFakeKeyEvent(g_display, *it, False, CurrentTime);
  }
  XFlush(g_display);
}

// Presses the button and lets what the press draws settle; the click is its release.
void PressFor(const Program& program, int x, int y) {
  int root_x = 0, root_y = 0;
  Window child;
  XTranslateCoordinates(g_display, program.window, DefaultRootWindow(g_display), x, y, &root_x,
                        &root_y, &child);
  XTestFakeMotionEvent(g_display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(g_display, 1, True, CurrentTime);
  XFlush(g_display);
  Settle(30);  // a press held as a hand holds it; its pressed look is drawn by now
}

void Release() {
  XTestFakeButtonEvent(g_display, 1, False, CurrentTime);
  XFlush(g_display);
}

struct Input {
  std::vector<KeyCode> keys;
  bool click = false;
  int x = 0, y = 0;
};

void Send(const Program& program, const Input& input) {
  if (input.click) {
    PressFor(program, input.x, input.y);
    Release();
  } else {
    SendKeys(input.keys);
  }
}

// The inputs on the program's window, the last one timed: to its first and last damage; then
// the untimed `after`.
void TimeOne(Program& program, const std::vector<Input>& inputs, const std::vector<Input>& after) {
  XSetInputFocus(g_display, program.window, RevertToParent, CurrentTime);
  XRaiseWindow(g_display, program.window);
  XSync(g_display, False);
  Settle(150);
  for (size_t i = 0; i + 1 < inputs.size(); ++i) {
    Send(program, inputs[i]);
    Settle(300);
  }
  // A click is timed from its release, when a button acts; a key from its press.
  if (inputs.back().click) PressFor(program, inputs.back().x, inputs.back().y);
  const auto start = Clock::now();
  if (inputs.back().click) {
    Release();
  } else {
    SendKeys(inputs.back().keys);
  }
  double first = -1, last = -1;
  XEvent event;
  // Painting is over when nothing more changes for 200 ms (or --quiet).
  while (NextEvent(&event, first < 0 ? 3000 : (g_quiet_ms > 0 ? g_quiet_ms : 200))) {
    if (!IsDamageOf(event, program)) continue;
    last = Since(start);
    if (first < 0) first = last;
  }
  program.first_ms.push_back(first);
  program.last_ms.push_back(last);
  for (const Input& input : after) {
    Send(program, input);
    Settle(300);
  }
}

std::vector<KeyCode> ParseKeys(const std::string& text) {
  std::vector<KeyCode> keys;
  size_t start = 0;
  for (;;) {
    const size_t plus = text.find('+', start);
    std::string name = text.substr(start, plus - start);
    if (name == "ctrl") name = "Control_L";
    if (name == "shift") name = "Shift_L";
    if (name == "alt") name = "Alt_L";
    keys.push_back(XKeysymToKeycode(g_display, XStringToKeysym(name.c_str())));
    if (plus == std::string::npos) return keys;
    start = plus + 1;
  }
}

// "ctrl+o,Return,click:10,20": inputs in turn.
std::vector<Input> ParseInputs(const std::string& all_keys) {
  std::vector<Input> inputs;
  for (size_t start = 0; start <= all_keys.size();) {
    size_t end = all_keys.find(',', start);
    if (all_keys.compare(start, 6, "click:") == 0) end = all_keys.find(',', end + 1);
    const std::string one = all_keys.substr(start, end - start);
    Input input;
    if (std::sscanf(one.c_str(), "click:%d,%d", &input.x, &input.y) == 2) {
      input.click = true;
    } else {
      input.keys = ParseKeys(one);
    }
    inputs.push_back(input);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return inputs;
}

// One start of the program: from the spawn to the last damage of the screen it causes.
bool TimeStart(Program& program) {
  ScreenDamage();
  Settle(300);
  const auto start = Clock::now();
  if (posix_spawn(&program.pid, program.argv[0], nullptr, nullptr, program.argv.data(), environ) !=
      0) {
    return false;
  }
  double first = -1, last = -1;
  bool mapped = false;
  XEvent event;
  while (NextEvent(&event, mapped ? (g_quiet_ms > 0 ? g_quiet_ms : 300) : 20000)) {
    if (event.type == MapNotify) mapped = true;
    if (event.type != g_damage_event + XDamageNotify || !mapped) continue;
    last = Since(start);
    if (first < 0) first = last;
  }
  kill(program.pid, SIGTERM);
  waitpid(program.pid, nullptr, 0);
  program.first_ms.push_back(first);
  program.last_ms.push_back(last);
  return last >= 0;
}

void Report(const char* name, const Program& program) {
  std::vector<double> sorted = program.last_ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "%-45s to the last pixels: median %.2f ms (min %.2f, max %.2f); first pixels %.2f ms\n", name,
      sablorin::bench::Median(program.last_ms), sorted.front(), sorted.back(),
      sablorin::bench::Median(program.first_ms));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s RUNS KEYS -- PROGRAM_A [ARG...] -- PROGRAM_B [ARG...]\n",
                 argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Program programs[2];
  int which = -1;
  pid_t load = 0;
  std::string after_keys;
  std::string title;
  for (int i = 3; i < argc; ++i) {
    if (which < 0 && std::strcmp(argv[i], "--load") == 0 && i + 1 < argc) {
      load = std::atoi(argv[++i]);
    } else if (which < 0 && std::strcmp(argv[i], "--after") == 0 && i + 1 < argc) {
      after_keys = argv[++i];
    } else if (which < 0 && std::strcmp(argv[i], "--quiet") == 0 && i + 1 < argc) {
      g_quiet_ms = std::atof(argv[++i]);
    } else if (which < 0 && std::strcmp(argv[i], "--titled") == 0 && i + 1 < argc) {
      title = argv[++i];
    } else if (which < 0 && std::strcmp(argv[i], "--screen") == 0) {
      g_whole_screen = true;
    } else if (std::strcmp(argv[i], "--") == 0) {
      ++which;
    } else if (which >= 0 && which < 2) {
      programs[which].argv.push_back(argv[i]);
    }
  }
  for (Program& program : programs) program.argv.push_back(nullptr);
  g_display = XOpenDisplay(nullptr);
  int error_base = 0, major = 0, minor = 0, event_base = 0;
  if (!g_display || !XDamageQueryExtension(g_display, &g_damage_event, &error_base) ||
      !XTestQueryExtension(g_display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "needs an X server with the DAMAGE and XTEST extensions\n");
    return 2;
  }
  if (std::strcmp(argv[2], "start") == 0) {
    // One start of each, not counted: a program's first start fills the system's caches.
    for (Program& program : programs) {
      TimeStart(program);
      program.first_ms.clear();
      program.last_ms.clear();
    }
    for (int run = 0; run < runs; ++run) {
      for (Program& program : programs) {
        if (!TimeStart(program)) {
          std::fprintf(stderr, "%s: nothing drawn\n", program.argv[0]);
          return 1;
        }
      }
    }
    Report(programs[0].argv[programs[0].argv.size() > 2 ? 1 : 0], programs[0]);
    Report(programs[1].argv[programs[1].argv.size() > 2 ? 1 : 0], programs[1]);
    std::printf("ratio A/B: %.2fx\n", sablorin::bench::Median(programs[0].last_ms) /
                                          sablorin::bench::Median(programs[1].last_ms));
    return 0;
  }
  for (Program& program : programs) {
    if (program.argv.size() < 2 || !Launch(program, title, programs[0].window)) {
      std::fprintf(stderr, "%s: no window\n", program.argv.empty() ? "?" : program.argv[0]);
      return 1;
    }
    Settle(500);
  }
  const std::vector<Input> inputs = ParseInputs(argv[2]);
  const std::vector<Input> after =
      after_keys.empty() ? std::vector<Input>() : ParseInputs(after_keys);
  if (g_whole_screen) ScreenDamage();
  if (load > 0) kill(load, SIGSTOP);
  for (int run = 0; run < runs; ++run) {
    if (load > 0) kill(load, SIGCONT);
    TimeOne(programs[0], inputs, after);
    if (load > 0) kill(load, SIGSTOP);
    TimeOne(programs[1], inputs, after);
  }
  if (load > 0) kill(load, SIGCONT);
  Report(programs[0].argv[programs[0].argv.size() > 2 ? 1 : 0], programs[0]);
  Report(programs[1].argv[programs[1].argv.size() > 2 ? 1 : 0], programs[1]);
  std::printf("ratio A/B: %.2fx\n", sablorin::bench::Median(programs[0].last_ms) /
                                        sablorin::bench::Median(programs[1].last_ms));
  for (Program& program : programs) {
    kill(program.pid, SIGTERM);
    waitpid(program.pid, nullptr, 0);
  }
  XCloseDisplay(g_display);
  return 0;
}
