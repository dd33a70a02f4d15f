// Starting an isolated child (POSIX): a new session, /dev/null as input, its output and error
// on the pipes given, the channel, call page and plug-in on descriptors 3, 4 and 5 and no other
// descriptor of this process, resource limits set, the user 'nobody' when this process is root,
// and killed when this process ends (set after the change of user, which would clear it).
#pragma once

#include <string>
#include <vector>

namespace tarvex::isolation {

bool runsAsRoot();

#ifndef _WIN32
struct HandedDescriptors {
  int input = -1; // /dev/null when none
  int output = -1;
  int errors = -1;
  int channel = -1;
  int callPage = -1;
  int plugin = -1;
};

// Answers the child's process id; throws std::system_error when it cannot be started.
int launchChild(const std::vector<std::string> &command, const HandedDescriptors &handed,
                const std::vector<std::string> &environment);

// Runs `command` as a child would run, nothing handed over, and waits: empty when it ended
// with status 0, else the first line of its error output or how it ended.
std::string trialRun(const std::vector<std::string> &command);

// The user 'nobody' as a uid and gid; throws when there is none.
struct Unprivileged {
  unsigned uid;
  unsigned gid;
};
Unprivileged nobody();
#endif

} // namespace tarvex::isolation
