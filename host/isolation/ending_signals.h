// What the parent does when a signal ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE): the
// isolated child and everything it started are ended, the folders and files registered here
// and the run's private folder removed, then the signal takes its default course.
#pragma once

namespace tarvex::isolation {

// Installs the handlers; later calls do nothing.
void installEndingSignalPolicy();

// Called from the handler, before the signal is raised again, with the call into the plug-in
// the child was making; must be async-signal-safe.
using EndingNote = void (*)(int signal, const char *callInProgress);
void noteEndingWith(EndingNote note);

#ifndef _WIN32
// The isolated child that runs now (0: none) and the page it keeps its call in progress in.
void setRunningChild(int processId, const char *callPage);
// Ends every process this one adopted as a subreaper and reaps it; async-signal-safe.
void endAdoptedProcesses();
#endif

// A path removed (a folder with its contents) when a signal ends the run; `slot` from
// keepRemoving, released with stopRemoving. At most eight at once.
int keepRemoving(const char *path);
void stopRemoving(int slot);

} // namespace tarvex::isolation
