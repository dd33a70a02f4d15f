/*
 * Keeps what must be undone when SIGINT, SIGTERM and, off Windows, SIGHUP, SIGQUIT and SIGPIPE end
 * the parent. The state lives in static storage the handler reads: the running child and its call
 * page, up to eight paths to remove, and a note callback. installEndingSignalPolicy sets the
 * handler once. On Linux it also makes this process a subreaper, so orphans of the child are
 * reparented here and show up in /proc. The handler kills the child's group and the child, reaps
 * it and passes its call page to the note. It then ends adopted processes, removes paths and the
 * private folder, and raises the signal again with its default action.
 */
#include "host/isolation/ending_signals.h"

#include "host/loader/private_folder.h"

#include <csignal>
#include <cstring>
#include <ctime>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvex::isolation {
namespace {

constexpr int kPathSlots = 8;
char paths[kPathSlots][4096];
volatile std::sig_atomic_t pathUsed[kPathSlots] = {};
EndingNote endingNote = nullptr;

#ifdef _WIN32
constexpr int kEndingSignals[] = {SIGINT, SIGTERM};
#else
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
volatile std::sig_atomic_t runningChild = 0;
const char *volatile runningCallPage = nullptr;

// The parent process id in /proc/<id>/stat: the field after the closing parenthesis and state.
long parentInStat(const char *stat, ssize_t size) {
  const char *end = stat + size;
  const char *close = nullptr;
  for (const char *at = stat; at < end; ++at) {
    close = *at == ')' ? at : close;
  }
  if (close == nullptr || close + 4 >= end) {
    return -1;
  }
  long parent = 0;
  for (const char *at = close + 4; at < end && *at >= '0' && *at <= '9'; ++at) {
    parent = parent * 10 + (*at - '0');
  }
  return parent;
}

// Kills the children of this process found in /proc; answers how many.
int killChildren() {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) {
    return 0;
  }
  const long self = getpid();
  int killed = 0;
  // Directory entries are read with getdents64 into a stack buffer, and each stat file into
  // another, so the scan allocates nothing.
  alignas(dirent64) char entries[4096];
  for (ssize_t size; (size = getdents64(proc, entries, sizeof(entries))) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
      at += entry->d_reclen;
      // Only names starting with 1 to 9 are process ids; ".", ".." and names such as "self" are
      // skipped.
      if (entry->d_name[0] < '1' || entry->d_name[0] > '9') {
        continue;
      }
      char path[64] = "";
      std::strcat(path, entry->d_name);
      std::strcat(path, "/stat");
      const int file = openat(proc, path, O_RDONLY | O_CLOEXEC);
      char stat[512];
      const ssize_t length = file >= 0 ? read(file, stat, sizeof(stat)) : -1;
      if (file >= 0) {
        close(file);
      }
      if (length > 0 && parentInStat(stat, length) == self) {
        long child = 0;
        for (const char *digit = entry->d_name; *digit != '\0'; ++digit) {
          child = child * 10 + (*digit - '0');
        }
        // A process that ended since its stat was read just makes kill fail; it is still counted.
        kill(static_cast<pid_t>(child), SIGKILL);
        ++killed;
      }
    }
  }
  close(proc);
  return killed;
}

#endif

void removeRegisteredPaths() {
  for (int slot = 0; slot < kPathSlots; ++slot) {
    // A slot may hold a folder or a plain file, so each path is tried both with removeFolderNow
    // and with unlink.
    if (pathUsed[slot]) {
      pathUsed[slot] = 0;
      host::removeFolderNow(paths[slot]);
#ifndef _WIN32
      unlink(paths[slot]);
#endif
    }
  }
}

void onEndingSignal(int signal) {
#ifndef _WIN32
  // Read once into a local, so both kills and the wait use the same id. The negative id reaches
  // the child's own session and process group.
  if (const pid_t child = runningChild; child > 0) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (endingNote != nullptr && runningCallPage != nullptr) {
      endingNote(signal, runningCallPage);
    }
  }
  endAdoptedProcesses();
#endif
  removeRegisteredPaths();
  host::removePrivateFolderNow();
  // Restoring the default action before raising lets the process end as that signal would have
  // ended it.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

} // namespace

void installEndingSignalPolicy() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
#ifdef __linux__
  // Processes a child leaves behind are adopted here, so that they can be ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
  for (const int signal : kEndingSignals) {
    std::signal(signal, onEndingSignal);
  }
}

#ifndef _WIN32
void setRunningChild(int processId, const char *callPage) {
  runningCallPage = callPage;
  runningChild = processId;
}

void endAdoptedProcesses() {
  // Each round kills the children found, reaps those that have ended and pauses one millisecond.
  // It stops when a scan finds no children, or after 64 rounds, so processes that keep starting
  // new ones cannot hold it forever.
  for (int round = 0; round < 64 && killChildren() > 0; ++round) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}
#endif

void noteEndingWith(EndingNote note) { endingNote = note; }

int keepRemoving(const char *path) {
  for (int slot = 0; slot < kPathSlots; ++slot) {
    // Takes the first free slot. A path of 4096 bytes or more, or a ninth path while eight are
    // held, gets -1 and is not removed on a signal.
    if (!pathUsed[slot] && std::strlen(path) < sizeof(paths[slot])) {
      std::strcpy(paths[slot], path);
      pathUsed[slot] = 1;
      return slot;
    }
  }
  return -1;
}

void stopRemoving(int slot) {
  if (slot >= 0 && slot < kPathSlots) {
    pathUsed[slot] = 0;
  }
}

} // namespace tarvex::isolation
