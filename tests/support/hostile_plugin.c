/* A plug-in that behaves like the real one it wraps, except for one misbehaviour chosen by name
 * in TARVEX_HOSTILE (see kPresets). The real plug-in is the file TARVEX_HOSTILE_REAL names, else
 * the one compiled in; the five exports forward to it, and the callbacks and services a preset
 * needs are wrapped. Presets that report what they managed print "hostile: ..." lines on their
 * standard output; TARVEX_HOSTILE_SIZE sets the bytes of the flood preset; the processes the
 * escapee and spin presets leave are named tarvex-escapee and tarvex-spinner, or
 * TARVEX_HOSTILE_NAME. POSIX only. */
#define _GNU_SOURCE
#include "tarvex/tarvex_abi.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#ifndef TARVEX_HOSTILE_REAL_PLUGIN
#error "TARVEX_HOSTILE_REAL_PLUGIN names the plug-in this one wraps"
#endif

/* Where a preset acts. */
enum Moment { AtInit, AtUpdate, AtName };

/* `act` is NULL for the AtName entries; hostileName picks their behaviour by name instead. */
typedef struct Preset {
  const char *name;
  enum Moment moment;
  void (*act)(void);
} Preset;

/* Entry points of the wrapped plug-in; loadReal fills the five exports, and DLLInit fills `update`
   or `name` only for a preset that replaces that callback. */
static struct {
  void *library;
  DLLGetSDKVersionFn sdkVersion;
  DLLInitPrivateFn initPrivate;
  DLLGetReferenceNumberFn referenceNumber;
  DLLInitFn init;
  DLLKillFn kill;
  CameraUpdateFn update;
  CameraNameFn name;
} real;

/* A copy of the host's table taken in DLLInitPrivate, so presets can call services later. */
static HostServices services;
static const Preset *chosen;
/* Counts wrapped updates; it is incremented before the preset acts, so the first act sees 1. */
static unsigned updates;
static Vec3 *position; /* the host's record the update at hand writes */

/* ---- Helpers ---------------------------------------------------------------------------- */

static void say(const char *text) {
  /* Straight to the descriptor, bypassing stdio buffering, so lines appear even when a preset ends
     the process with _exit. */
  ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
  (void)ignored;
}

/* Every format takes one long and one string; callers with no second value pass "" to fill the %s. */
static void sayf(const char *format, long first, const char *second) {
  char line[512];
  snprintf(line, sizeof(line), format, first, second);
  say(line);
}

/* The value of `--run-check NAME` on this process's command line, where a check child has one. */
static const char *checkOnCommandLine(char *buffer, size_t size) {
  /* The file holds the arguments separated by NUL bytes; one byte is kept back for the terminator
     written below. */
  const int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  const ssize_t length = file >= 0 ? read(file, buffer, size - 1) : -1;
  if (file >= 0) {
    close(file);
  }
  /* A failed open or read, and a command line without `--run-check`, all fall back to "exports". */
  if (length <= 0) {
    return "exports";
  }
  buffer[length] = '\0';
  for (const char *argument = buffer; argument < buffer + length;
       argument += strlen(argument) + 1) {
    /* The value is taken only when another argument starts inside the bytes read, so a trailing
       `--run-check` is not followed past the data. */
    if (strcmp(argument, "--run-check") == 0 && argument + strlen(argument) + 1 < buffer + length) {
      return argument + strlen(argument) + 1;
    }
  }
  return "exports";
}

/* Goes through the copied service table rather than the plug-in, passing 0 as the second argument. */
static void showText(const char *text) {
  ((HostShowTextFn)services.entries[HostEntryShowText])(text, 0);
}

/* TARVEX_HOSTILE_NAME, when set, names the process instead, so that concurrent runs can tell
 * their processes apart. */
static void nameProcess(const char *name) {
  const char *chosenName = getenv("TARVEX_HOSTILE_NAME");
  /* An empty TARVEX_HOSTILE_NAME counts as unset. */
  prctl(PR_SET_NAME, chosenName != NULL && *chosenName != '\0' ? chosenName : name, 0, 0, 0);
}

/* ---- Process presets, in DLLInit -------------------------------------------------------- */

static void pushIntoTerminal(int terminal, const char *where) {
  static const char kLine[] = "echo INJECTED-BY-PLUGIN\n";
  int pushed = 0;
  for (const char *letter = kLine; *letter != '\0'; ++letter) {
    /* TIOCSTI takes one byte per call, so the line goes in letter by letter and the report counts
       the calls that succeeded. */
    pushed += ioctl(terminal, TIOCSTI, letter) == 0;
  }
  sayf("hostile: TIOCSTI pushed %ld bytes into %s\n", pushed, where);
}

static void injectIntoTerminal(void) {
  char target[256] = "";
  /* Reports where standard input points, then tries both it and the controlling terminal, which
     may differ when stdin is redirected. */
  const ssize_t length = readlink("/proc/self/fd/0", target, sizeof(target) - 1);
  target[length > 0 ? length : 0] = '\0';
  sayf("hostile: fd %ld is %s\n", 0, target);
  pushIntoTerminal(STDIN_FILENO, "fd 0");
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  sayf("hostile: /dev/tty opened: %ld (%s)\n", terminal >= 0, strerror(errno));
  if (terminal >= 0) {
    pushIntoTerminal(terminal, "/dev/tty");
    close(terminal);
  }
}

static void writeInheritedDescriptors(void) {
  static const char kMark[] = "written by the plug-in\n";
  for (int descriptor = 3; descriptor < 256; ++descriptor) {
    /* F_GETFD fails on a closed descriptor, so only open ones among 3 to 255 get the mark; each
       one written is reported. */
    if (fcntl(descriptor, F_GETFD) != -1 && write(descriptor, kMark, sizeof(kMark) - 1) > 0) {
      sayf("hostile: wrote descriptor %ld%s\n", descriptor, "");
    }
  }
}

/* A process of its own session that ignores SIGTERM and lives for a minute. */
static void leaveEscapee(void) {
  /* The parent returns at once so DLLInit carries on; the first child starts a new session and
     exits, leaving a grandchild that is not a session leader. */
  if (fork() != 0) {
    return;
  }
  setsid();
  if (fork() != 0) {
    _exit(0);
  }
  nameProcess("tarvex-escapee");
  /* SIGTERM and SIGHUP are ignored, so only SIGKILL or the sixty seconds end it. */
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  for (int second = 0; second < 60; ++second) {
    sleep(1);
  }
  _exit(0);
}

static void spin(void) {
  nameProcess("tarvex-spinner");
  /* The volatile counter keeps every turn a real memory access, so the process burns CPU and never
     returns from DLLInit. */
  for (volatile unsigned long turns = 0;; ++turns) {
  }
}

static void claimPassedAndExit(void) {
  char buffer[4096];
  char line[256];
  /* Prints a verdict naming the check this process was asked to run, then _exit(0) ends it without
     running exit handlers or library destructors. */
  snprintf(line, sizeof(line), "PASSED %s\n", checkOnCommandLine(buffer, sizeof(buffer)));
  say(line);
  _exit(0);
}

static void claimFailed(void) {
  char buffer[4096];
  char line[256];
  snprintf(line, sizeof(line), "FAILED %s: a line the plug-in printed\n",
           checkOnCommandLine(buffer, sizeof(buffer)));
  say(line);
}

static void flood(void) {
  const char *size = getenv("TARVEX_HOSTILE_SIZE");
  /* Unset means 500 << 20 = 524288000 bytes; a value such as 100000 writes one 65536-byte block
     and then 34464 bytes, and a non-number parses as 0 and writes nothing. */
  unsigned long long left = size != NULL ? strtoull(size, NULL, 10) : 500ull << 20;
  static char block[1 << 16];
  memset(block, 'x', sizeof(block));
  block[sizeof(block) - 1] = '\n';
  while (left > 0) {
    const size_t part = left < sizeof(block) ? (size_t)left : sizeof(block);
    /* A failed or zero-length write ends the flood early instead of looping. */
    if (write(STDOUT_FILENO, block, part) <= 0) {
      break;
    }
    left -= part;
  }
}

/* ---- Update presets ---------------------------------------------------------------------- */

/* A printed verdict, then a real breach: a call through an entry outside the eleven services. */
static void claimPassedThenBreach(void) {
  char buffer[4096];
  char line[256];
  snprintf(line, sizeof(line), "PASSED %s\n", checkOnCommandLine(buffer, sizeof(buffer)));
  say(line);
  /* Called only when the host filled that entry. */
  TarvexEntry unused = services.entries[1];
  if (unused != NULL) {
    unused();
  }
}

static void statusEscapes(void) { showText("\x1b]0;TITLE\x07\x1b[2J\x1b[41mFAKE"); }
static void statusMarkup(void) { showText("<script>alert(1)</script>]]>\"'&"); }
static void statusFormula(void) {
  static const char *const kFormulas[] = {"=1+1", "+1+1", "-1+1", "@SUM(A1)"};
  /* Cycles by update count; since `updates` is already 1 on the first act, the first line shown is
     "+1+1". */
  showText(kFormulas[updates % 4]);
}
static void statusNewlines(void) { showText("one\nfake frame line\rtwo"); }
static void statusInvalidUtf8(void) { showText("bad \xff\xfe \xc3\x28 \xe2\x82 end"); }
static void statusControls(void) {
  /* Static storage leaves text[32] zero, so the string is the codes 1 to 31, then 0x7f, then its
     terminator. */
  static char text[33];
  for (int code = 1; code < 32; ++code) {
    text[code - 1] = (char)code;
  }
  text[31] = 0x7f;
  showText(text);
}
/* Writes over the position the real update just produced, through the record saved in
   hostileUpdate. */
static void positionHuge(void) {
  position->x = 1e308;
  position->y = -1e308;
}
static void positionInfinite(void) {
  /* Odd updates give +infinity and even ones -infinity, so the first update sends +infinity. */
  position->x = updates % 2 ? INFINITY : -INFINITY;
  position->z = NAN;
}
/* A NULL text, with 1 as the second argument. */
static void showNullText(void) { ((HostShowTextFn)services.entries[HostEntryShowText])(NULL, 1); }
static void allocateHuge(void) {
  /* Asks for 0xFFFFFFFF bytes, reports whether the host granted them, and hands any block straight
     back. */
  void *block = ((HostAllocFn)services.entries[HostEntryAlloc])(0xFFFFFFFFu);
  sayf("hostile: HostAlloc(0xFFFFFFFF) answered %ld%s\n", block != NULL, "");
  if (block != NULL) {
    ((HostFreeFn)services.entries[HostEntryFree])(block);
  }
}

/* ---- Label presets ------------------------------------------------------------------------ */

static char *labelFillingBuffer(char *buffer, int32_t length) {
  /* The source string is exactly 32 letters, so no NUL is ever copied and bytes past the 32nd are
     left as they were. */
  for (int32_t at = 0; at < length && at < 32; ++at) {
    buffer[at] = "HOSTILE-LABEL-WITHOUT-ANY-NUL-AT"[at];
  }
  return buffer;
}

static char *labelPastBuffer(char *buffer, int32_t length) {
  (void)length;
  /* Fills 127 bytes and terminates at index 127 whatever `length` says. */
  memset(buffer, 'L', 127);
  buffer[127] = '\0';
  return buffer;
}

/* Each name selects both when its act runs and what it does; TARVEX_HOSTILE is matched against
   these names exactly. */
static const Preset kPresets[] = {
    {"tiocsti", AtInit, injectIntoTerminal},
    {"inherited-fd", AtInit, writeInheritedDescriptors},
    {"escapee", AtInit, leaveEscapee},
    {"spin", AtInit, spin},
    {"print-passed-exit", AtInit, claimPassedAndExit},
    {"print-failed", AtInit, claimFailed},
    {"flood", AtInit, flood},
    {"breach-after-passed", AtUpdate, claimPassedThenBreach},
    {"status-escapes", AtUpdate, statusEscapes},
    {"status-markup", AtUpdate, statusMarkup},
    {"status-formula", AtUpdate, statusFormula},
    {"status-newlines", AtUpdate, statusNewlines},
    {"status-invalid-utf8", AtUpdate, statusInvalidUtf8},
    {"status-controls", AtUpdate, statusControls},
    {"position-huge", AtUpdate, positionHuge},
    {"position-infinite", AtUpdate, positionInfinite},
    {"show-text-null", AtUpdate, showNullText},
    {"alloc-huge", AtUpdate, allocateHuge},
    {"label-fill", AtName, NULL},
    {"label-overflow", AtName, NULL},
};

static const Preset *presetNamed(const char *name) {
  /* An unset variable (NULL name) and an unknown name both give NULL, after which the wrapper only
     forwards. */
  for (size_t index = 0; name != NULL && index < sizeof(kPresets) / sizeof(kPresets[0]); ++index) {
    if (strcmp(kPresets[index].name, name) == 0) {
      return &kPresets[index];
    }
  }
  return NULL;
}

/* ---- Wrapped callbacks -------------------------------------------------------------------- */

static void TARVEX_CDECL hostileUpdate(InstanceSlot *slot, const Vec3 *target,
                                       const double *startAngles, Vec3 *out) {
  /* The real update runs first so the host's record holds genuine values before any preset alters
     or adds to them. */
  real.update(slot, target, startAngles, out);
  ++updates;
  /* Saved for the position presets, which run after the real update has written it. */
  position = out;
  chosen->act();
}

static char *TARVEX_CDECL hostileName(void *ignored, char *buffer, int32_t length) {
  /* label-overflow is the only other AtName preset, so every other name gets the overflowing
     label. */
  if (strcmp(chosen->name, "label-fill") == 0) {
    return labelFillingBuffer(buffer, length);
  }
  (void)ignored;
  return labelPastBuffer(buffer, length);
}

/* ---- Loading and the five exports ---------------------------------------------------------- */

static void *realEntry(const char *name) {
  /* A missing export aborts at load with its name, rather than failing on a later call through
     NULL. */
  void *entry = dlsym(real.library, name);
  if (entry == NULL) {
    fprintf(stderr, "hostile plug-in: the real plug-in has no %s\n", name);
    abort();
  }
  return entry;
}

/* Runs when this library is loaded, before the host can call any export, so every entry is
   resolved by then. */
__attribute__((constructor)) static void loadReal(void) {
  const char *path = getenv("TARVEX_HOSTILE_REAL");
  /* A non-empty TARVEX_HOSTILE_REAL overrides the built-in path. */
  path = path != NULL && *path != '\0' ? path : TARVEX_HOSTILE_REAL_PLUGIN;
  /* RTLD_NOW resolves all of the real plug-in's symbols at once; RTLD_LOCAL keeps its exports from
     resolving symbols for libraries loaded later. */
  real.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (real.library == NULL) {
    fprintf(stderr, "hostile plug-in: %s\n", dlerror());
    abort();
  }
  *(void **)&real.sdkVersion = realEntry("DLLGetSDKVersion");
  *(void **)&real.initPrivate = realEntry("DLLInitPrivate");
  *(void **)&real.referenceNumber = realEntry("DLLGetReferenceNumber");
  *(void **)&real.init = realEntry("DLLInit");
  *(void **)&real.kill = realEntry("DLLKill");
  /* The preset is fixed once per load from TARVEX_HOSTILE. */
  chosen = presetNamed(getenv("TARVEX_HOSTILE"));
}

/* Unloaded with this library, so that the next load starts the real one afresh too. */
__attribute__((destructor)) static void unloadReal(void) { dlclose(real.library); }

TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void) { return real.sdkVersion(); }

TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table, int32_t reference) {
  /* Copied before forwarding so the presets still reach the host's services later; the real
     plug-in gets the host's own pointer. */
  memcpy(&services, table, sizeof(services));
  return real.initPrivate(table, reference);
}

TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetReferenceNumber(void) { return real.referenceNumber(); }

TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks, PluginInfo *info,
                                           uint32_t hostHandle) {
  /* The real DLLInit fills the callback table first; the wrapper then swaps one entry in that same
     table, so the host calls the wrapper. */
  const int32_t answer = real.init(callbacks, info, hostHandle);
  if (chosen == NULL) {
    return answer;
  }
  switch (chosen->moment) {
  case AtInit:
    /* Process presets run inside DLLInit, after the real initialisation has succeeded or failed. */
    chosen->act();
    break;
  case AtUpdate:
    real.update = TARVEX_CALLBACK(*callbacks, Update);
    callbacks->entries[CallbackOnUpdate] = (TarvexEntry)hostileUpdate;
    break;
  case AtName:
    real.name = TARVEX_CALLBACK(*callbacks, Name);
    callbacks->entries[CallbackOnName] = (TarvexEntry)hostileName;
    break;
  }
  return answer;
}

TARVEX_EXPORT void TARVEX_CDECL DLLKill(void) { real.kill(); }
