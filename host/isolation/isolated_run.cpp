/*
 * Runs one operation in a fresh copy of this program and turns what the child reports, and how it
 * ends, into an Outcome. On POSIX the constructor copies the plug-in into a sealed memory file
 * handed over as descriptor 5. run makes three pipes and a shared call page and launches the
 * child, inside bubblewrap when the sandbox has it, else with its own TMPDIR folder. It polls the
 * pipes until the child ends or times out, then kills what is left and drains them. On Windows the
 * streams go to files read after the child ends, and a job object ends the whole tree.
 */
#include "host/isolation/isolated_run.h"

#include "host/isolation/child_launch.h"
#include "host/isolation/child_side.h"
#include "host/isolation/ending_signals.h"
#include "host/loader/call_in_progress.h"
#include "host/loader/private_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <cstdio>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
// This process's environment, copied for the child by environmentWith.
extern char **environ;
#endif

namespace tarvex::isolation {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The outcome from the child's first final report and how the process ended.
Outcome outcomeOf(const std::vector<Report> &reports, bool exited, unsigned long code,
                  const std::string &callInProgress) {
  Outcome outcome;
  // Records are skipped: the first report of any other kind decides the outcome, and later ones
  // are ignored.
  const auto final = std::find_if(reports.begin(), reports.end(), [](const Report &report) {
    return report.kind != ReportKind::Record;
  });
  // Finished needs both a final report and exit status 0. For example, a result report followed by
  // exit code 3 falls through to Exited with afterResult set.
  const bool cleanEnd = exited && code == 0;
  // A Failed or Crashed report decides the outcome whatever the exit status was.
  if (final != reports.end() && final->kind == ReportKind::Failed) {
    outcome.kind = Outcome::Kind::Failed;
    outcome.result = final->text;
    outcome.call = final->call;
    outcome.seed = final->seed;
    return outcome;
  }
  if (final != reports.end() && final->kind == ReportKind::Crashed) {
    outcome.kind = Outcome::Kind::Crashed;
    outcome.crash = final->text;
    outcome.call = final->call;
    outcome.status = code;
    return outcome;
  }
  if (final != reports.end() && cleanEnd) {
    outcome.kind = Outcome::Kind::Finished;
    outcome.result = final->text;
    return outcome;
  }
  // With no deciding report, the call page names what the child was doing. status is the exit
  // code, or the signal number when the child did not exit.
  outcome.call = callInProgress;
  outcome.status = code;
  outcome.afterResult = final != reports.end();
  if (exited) {
    outcome.kind = Outcome::Kind::Exited;
  } else {
    outcome.kind = Outcome::Kind::Crashed;
  }
  return outcome;
}

#ifndef _WIN32
void keep(CapturedStream &stream, const char *bytes, std::size_t size) {
  // Room is clamped at zero, so it cannot wrap below zero; bytes past the limit are only counted.
  // With a limit of 100, 90 bytes kept and 30 arriving, 10 are kept and 20 are added to dropped.
  const std::size_t room = kKeptOutputBytes - std::min(kKeptOutputBytes, stream.kept.size());
  const std::size_t kept = std::min(room, size);
  stream.kept.append(bytes, kept);
  stream.dropped += size - kept;
}

[[noreturn]] void systemFailure(const std::string &what) {
  // Reads errno, so it must be called before anything else can change the failed call's error.
  throw std::system_error(errno, std::generic_category(), what);
}

std::vector<std::string> environmentWith(const std::string &temporaryFolder) {
  std::vector<std::string> variables;
  for (char **variable = environ; *variable != nullptr; ++variable) {
    // TMPDIR is dropped only when a replacement follows; with an empty folder the child inherits
    // this process's TMPDIR unchanged.
    if (temporaryFolder.empty() || std::strncmp(*variable, "TMPDIR=", 7) != 0) {
      variables.emplace_back(*variable);
    }
  }
  if (!temporaryFolder.empty()) {
    variables.push_back("TMPDIR=" + temporaryFolder);
  }
  return variables;
}

// A folder for an unsandboxed child's temporary files, which the parent removes: under /tmp
// and handed to nobody when this process is root, else in this run's private folder.
class ChildFolder {
public:
  // The new folder is registered with keepRemoving, so an ending signal removes it as well. The
  // destructor removes it and releases the slot.
  ChildFolder() {
    std::string pattern;
    if (runsAsRoot()) {
      pattern = "/tmp/tarvex-check-XXXXXX";
    } else {
      // Holding the private folder's shared pointer keeps it in place while this folder lives
      // inside it.
      folder_ = host::PrivateFolder::hold();
      pattern = (folder_->path() / "check-XXXXXX").string();
    }
    // mkdtemp rewrites the XXXXXX in pattern itself, so pattern then holds the path that was made.
    if (mkdtemp(pattern.data()) == nullptr) {
      systemFailure("cannot make a folder for a child process");
    }
    path_ = pattern;
    slot_ = keepRemoving(path_.c_str());
    if (runsAsRoot()) {
      const Unprivileged user = nobody();
      // The child runs as nobody when this process is root, so nobody must own the folder to write
      // in it.
      if (chown(path_.c_str(), user.uid, user.gid) != 0) {
        systemFailure("cannot hand '" + path_ + "' to nobody");
      }
    }
  }
  ~ChildFolder() {
    host::removeFolderNow(path_.c_str());
    stopRemoving(slot_);
  }
  const std::string &path() const { return path_; }

private:
  std::shared_ptr<host::PrivateFolder> folder_;
  std::string path_;
  int slot_ = -1;
};

// Owns one descriptor and closes it on reset or destruction, with -1 meaning none. Copying is
// deleted, so no descriptor is closed twice.
class Descriptor {
public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return descriptor_; }
  void reset(int descriptor = -1) {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    descriptor_ = descriptor;
  }

private:
  int descriptor_;
};

struct Pipe {
  Descriptor read, write;
  Pipe() {
    int ends[2];
    // O_CLOEXEC keeps both ends from being inherited. The child gets the write ends only through
    // HandedDescriptors.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      systemFailure("cannot make a pipe for a child process");
    }
    read.reset(ends[0]);
    write.reset(ends[1]);
  }
};

// The page the child keeps its call in progress in.
class CallPage {
public:
  // An anonymous memory file one call description long, mapped shared, so what the child writes
  // through descriptor 4 appears here.
  CallPage() : descriptor_(memfd_create("tarvex-call", MFD_CLOEXEC)) {
    if (descriptor_.get() < 0 || ftruncate(descriptor_.get(), host::kCallDescriptionSize) != 0) {
      systemFailure("cannot share a page with a child process");
    }
    void *page = mmap(nullptr, host::kCallDescriptionSize, PROT_READ | PROT_WRITE, MAP_SHARED,
                      descriptor_.get(), 0);
    if (page == MAP_FAILED) {
      systemFailure("cannot share a page with a child process");
    }
    page_ = static_cast<char *>(page);
    // Starts as kNoCall, so a child that never records a call reads as having none.
    std::memcpy(page_, host::kNoCall, sizeof(host::kNoCall));
  }
  ~CallPage() { munmap(page_, host::kCallDescriptionSize); }
  int descriptor() const { return descriptor_.get(); }
  const char *page() const { return page_; }
  std::string call() const {
    // strnlen stops at the page's end, so an unterminated description is cut at
    // kCallDescriptionSize.
    return std::string(page_, strnlen(page_, host::kCallDescriptionSize));
  }

private:
  Descriptor descriptor_;
  char *page_ = nullptr;
};

// The child's three streams read as they come: output and error kept in part, reports whole.
struct Streams {
  // Index 0 is output, 1 is errors and 2 is the report channel. A source stays closed once its
  // read reaches end of stream or fails.
  struct Source {
    Descriptor *descriptor;
    bool open = true;
  };
  Source sources[3];
  CapturedStream output, errors;
  ReportReader reports;
  std::vector<Report> received;
  const std::function<void(const Report &)> *onRecord;

  bool anyOpen() const { return sources[0].open || sources[1].open || sources[2].open; }

  // Reads what is there within `wait`; answers false when nothing is open.
  void pump(int waitMilliseconds) {
    pollfd polled[3];
    int count = 0;
    int which[3];
    for (int index = 0; index < 3; ++index) {
      if (sources[index].open) {
        polled[count] = {sources[index].descriptor->get(), POLLIN, 0};
        which[count++] = index;
      }
    }
    // A poll that times out or fails just returns, and the caller's loop comes round again.
    if (count == 0 || poll(polled, count, waitMilliseconds) <= 0) {
      return;
    }
    for (int at = 0; at < count; ++at) {
      // Any event leads to a read, including a hang-up with no data; that read sees end of stream
      // and closes the source.
      if (polled[at].revents != 0) {
        readFrom(which[at]);
      }
    }
  }

  void readFrom(int index) {
    char buffer[1 << 16];
    const ssize_t size = read(sources[index].descriptor->get(), buffer, sizeof(buffer));
    if (size <= 0) {
      // Only a read interrupted by a signal keeps the source open; end of stream or any other
      // error closes it.
      sources[index].open = size < 0 && errno == EINTR;
      return;
    }
    const auto length = static_cast<std::size_t>(size);
    if (index == 0) {
      keep(output, buffer, length);
    } else if (index == 1) {
      keep(errors, buffer, length);
    } else {
      reports.add(buffer, length);
      for (Report &report : reports.take()) {
        // Records go straight to the caller's callback when one is set. Of the other reports only
        // the first four are kept; outcomeOf looks at the first.
        if (report.kind == ReportKind::Record) {
          if (*onRecord) {
            (*onRecord)(report);
          }
        } else if (received.size() < 4) {
          received.push_back(std::move(report));
        }
      }
    }
  }
};
#endif

} // namespace

#ifndef _WIN32
Isolation::Isolation(const fs::path &plugin, bool unsandboxed) : plugin_(plugin) {
  // The plug-in is read once into memory, so every child loads these same bytes even if the file
  // changes later.
  const Descriptor source(open(plugin.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) {
    throw PluginUnreadable(errno == ENOENT ? "plug-in '" + plugin.string() + "' does not exist"
                                           : "cannot read plug-in '" + plugin.string() +
                                                 "': " + std::strerror(errno));
  }
  pluginCopy_ = memfd_create("tarvex-plugin", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (pluginCopy_ < 0) {
    systemFailure("cannot copy the plug-in");
  }
  char buffer[1 << 16];
  // Reads until read answers 0 at end of file. A failed read or a short write throws with errno's
  // text.
  for (ssize_t size; (size = read(source.get(), buffer, sizeof(buffer))) != 0;) {
    if (size < 0 || write(pluginCopy_, buffer, static_cast<std::size_t>(size)) != size) {
      throw PluginUnreadable("cannot read plug-in '" + plugin.string() +
                             "': " + std::strerror(errno));
    }
  }
  // Sealed: no child can change the copy the next one loads.
  if (fcntl(pluginCopy_, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) !=
      0) {
    systemFailure("cannot seal the plug-in's copy");
  }
  // Installed here, so a signal that ends the parent during any run kills that run's child.
  installEndingSignalPolicy();
  sandbox_ = chooseSandbox(unsandboxed);
}

Isolation::~Isolation() {
  if (pluginCopy_ >= 0) {
    close(pluginCopy_);
  }
}

std::string Isolation::pluginInChild() const { return kPluginInChild; }

Outcome Isolation::run(const IsolatedOperation &operation) {
  Pipe output, errors, channel;
  const CallPage page;
  std::optional<ChildFolder> folder;
  // Under bubblewrap no folder is made and TMPDIR is left as inherited.
  if (!sandbox_.bubblewrap) {
    folder.emplace();
  }
  // The child is this same program, found through /proc/self/exe, followed by the operation's
  // arguments.
  std::vector<std::string> command{fs::read_symlink("/proc/self/exe").string()};
  command.insert(command.end(), operation.arguments.begin(), operation.arguments.end());
  HandedDescriptors handed;
  handed.input = operation.input;
  handed.output = output.write.get();
  handed.errors = errors.write.get();
  handed.channel = channel.write.get();
  handed.callPage = page.descriptor();
  handed.plugin = pluginCopy_;
  const pid_t child = launchChild(sandboxedCommand(sandbox_, command), handed,
                                  environmentWith(folder ? folder->path() : ""));
  // Registered right after launch, so a signal from here on kills this child and passes its call
  // page to the note.
  setRunningChild(child, page.page());
  // The parent's copies of the write ends must close, or the pipes never reach end of stream. The
  // sources would then stay open, and the drain loop below would use all 50 of its polls.
  output.write.reset();
  errors.write.reset();
  channel.write.reset();

  Streams streams{
      {{&output.read}, {&errors.read}, {&channel.read}}, {}, {}, {}, {}, &operation.onRecord};
  const auto deadline = Clock::now() + operation.timeout;
  int status = 0;
  bool timedOut = false;
  // waitpid with WNOHANG answers 0 while the child runs. A timeout of zero or less means no
  // deadline.
  while (waitpid(child, &status, WNOHANG) != child) {
    if (operation.timeout.count() > 0 && Clock::now() >= deadline) {
      // The negative id also kills the child's process group, since the child starts in its own
      // session.
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      timedOut = true;
      break;
    }
    // Waits up to 20 ms in poll while any pipe is open. Once all are closed, it sleeps 2 ms per
    // turn instead of spinning.
    streams.pump(streams.anyOpen() ? 20 : 0);
    if (!streams.anyOpen()) {
      const timespec pause{0, 2000000};
      nanosleep(&pause, nullptr);
    }
  }
  // What the child left running, then what it wrote before it ended.
  kill(-child, SIGKILL);
  // Cleared before adopted processes are ended, so a signal arriving now does not act on a child
  // already reaped.
  setRunningChild(0, nullptr);
  endAdoptedProcesses();
  // At most 50 polls of 10 ms each, about half a second, to collect the rest of what was written.
  for (int rounds = 0; streams.anyOpen() && rounds < 50; ++rounds) {
    streams.pump(10);
  }
  Outcome outcome;
  if (timedOut) {
    outcome.kind = Outcome::Kind::TimedOut;
    outcome.call = page.call();
  } else {
    bool exited = WIFEXITED(status);
    // For a child ended by a signal, code is the signal number.
    unsigned long code = exited ? WEXITSTATUS(status) : WTERMSIG(status);
    // Bubblewrap passes a signal that ended its child on as status 128 + the signal.
    if (sandbox_.bubblewrap && exited && code > 128 && code < 128 + 65) {
      exited = false;
      code -= 128;
    }
    outcome = outcomeOf(streams.received, exited, code, page.call());
  }
  outcome.output = std::move(streams.output);
  outcome.errors = std::move(streams.errors);
  return outcome;
}
#endif

#ifdef _WIN32
namespace {

std::wstring quoted(const std::string &argument) {
  // The quoting rules of CommandLineToArgvW: backslashes double only before a quote.
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t letter : fs::path(argument).wstring()) {
    if (letter == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(letter == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += letter;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

std::wstring thisProgram() {
  // 32768 wide characters covers the longest Windows path. The string is cut to the length
  // GetModuleFileNameW answers.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// A handle closed with its holder.
class Handle {
public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

HANDLE inheritable(const fs::path &path, DWORD access, DWORD creation) {
  // Made inheritable so CreateProcessW can pass it; the handle list in run limits the child to its
  // four handles.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileW(path.wstring().c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                            creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path.string() + " for a child process");
  }
  return file;
}

CapturedStream capturedFrom(const fs::path &file) {
  CapturedStream stream;
  std::error_code unknown;
  const uint64_t size = fs::file_size(file, unknown);
  std::FILE *opened = _wfopen(file.wstring().c_str(), L"rb");
  if (opened != nullptr) {
    stream.kept.resize(kKeptOutputBytes);
    stream.kept.resize(std::fread(stream.kept.data(), 1, kKeptOutputBytes, opened));
    std::fclose(opened);
  }
  // Bytes past kKeptOutputBytes count as dropped. When the size cannot be read, dropped is 0.
  stream.dropped = unknown ? 0 : size - std::min<uint64_t>(size, stream.kept.size());
  return stream;
}

std::string wholeFile(const fs::path &file) {
  std::string text;
  std::FILE *opened = _wfopen(file.wstring().c_str(), L"rb");
  if (opened != nullptr) {
    char buffer[1 << 16];
    for (std::size_t size; (size = std::fread(buffer, 1, sizeof(buffer), opened)) > 0;) {
      text.append(buffer, size);
    }
    std::fclose(opened);
  }
  return text;
}

} // namespace

Isolation::Isolation(const fs::path &plugin, bool unsandboxed) : plugin_(plugin) {
  std::error_code unknown;
  if (!fs::exists(plugin, unknown)) {
    throw PluginUnreadable("plug-in '" + plugin.string() + "' does not exist");
  }
  installEndingSignalPolicy();
  sandbox_ = chooseSandbox(unsandboxed);
}

Isolation::~Isolation() = default;

std::string Isolation::pluginInChild() const { return plugin_.string(); }

// The child's output, error and reports go to files in the run's private folder, read once it
// has ended; a job object ends the child and everything it started with this process.
Outcome Isolation::run(const IsolatedOperation &operation) {
  const std::shared_ptr<host::PrivateFolder> folder = host::PrivateFolder::hold();
  const fs::path outputFile = folder->newName("child", ".out");
  const fs::path errorFile = folder->newName("child", ".err");
  const fs::path channelFile = folder->newName("child", ".reports");
  // Declared before the handles, so it is destroyed after them and each file is already closed
  // when removal runs.
  struct Cleanup {
    const fs::path &output, &errors, &channel;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(output, ignored);
      fs::remove(errors, ignored);
      fs::remove(channel, ignored);
    }
  } cleanup{outputFile, errorFile, channelFile};
  const Handle input(inheritable("NUL", GENERIC_READ, OPEN_EXISTING));
  // CREATE_NEW fails on an existing file instead of writing into it, and that failure throws.
  const Handle output(inheritable(outputFile, GENERIC_WRITE, CREATE_NEW));
  const Handle errors(inheritable(errorFile, GENERIC_WRITE, CREATE_NEW));
  const Handle channel(inheritable(channelFile, GENERIC_WRITE, CREATE_NEW));

  const std::wstring program = thisProgram();
  std::wstring commandLine = quoted(fs::path(program).string());
  for (const std::string &argument : operation.arguments) {
    commandLine += L" " + quoted(argument);
  }
  // With this list, the child inherits only these four handles, even though CreateProcessW is told
  // to inherit handles.
  HANDLE handedOver[] = {input.get(), output.get(), errors.get(), channel.get()};
  SIZE_T attributeSize = 0;
  // The first call, given no list, only answers the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
  std::vector<char> attributeBytes(attributeSize);
  auto *attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handedOver,
                            sizeof(handedOver), nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = output.get();
  startup.StartupInfo.hStdError = errors.get();
  const Handle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Kill-on-close means the job handle's destructor, on any way out of run, ends the child and all
  // it started.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  // The channel's handle value goes to the child in decimal through the environment, where
  // becomeIsolatedChild reads it. It is set just for CreateProcessW and removed right after.
  const std::wstring channelValue = std::to_wstring(reinterpret_cast<uintptr_t>(channel.get()));
  SetEnvironmentVariableW(L"TARVEX_RESULT_CHANNEL", channelValue.c_str());
  PROCESS_INFORMATION child{};
  // Started suspended so it joins the job before it runs any code or starts processes of its own.
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                      nullptr, &startup.StartupInfo, &child);
  SetEnvironmentVariableW(L"TARVEX_RESULT_CHANNEL", nullptr);
  DeleteProcThreadAttributeList(attributes);
  if (!started) {
    throw std::runtime_error("cannot start a child process of " + fs::path(program).string());
  }
  const Handle process(child.hProcess), thread(child.hThread);
  AssignProcessToJobObject(job.get(), process.get());
  ResumeThread(thread.get());
  const DWORD limit =
      operation.timeout.count() > 0 ? static_cast<DWORD>(operation.timeout.count()) : INFINITE;
  const bool timedOut = WaitForSingleObject(process.get(), limit) == WAIT_TIMEOUT;
  // Ends the whole tree whether the child finished or timed out. The wait after it makes the exit
  // code final; a child that had already exited keeps its own code.
  TerminateJobObject(job.get(), 1);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);

  ReportReader reader;
  const std::string reports = wholeFile(channelFile);
  reader.add(reports.data(), reports.size());
  std::vector<Report> received;
  for (Report &report : reader.take()) {
    // Unlike on POSIX, every report that is not a Record is kept here, however many there are.
    if (report.kind == ReportKind::Record) {
      if (operation.onRecord) {
        operation.onRecord(report);
      }
    } else {
      received.push_back(std::move(report));
    }
  }
  Outcome outcome;
  if (timedOut) {
    outcome.kind = Outcome::Kind::TimedOut;
  } else {
    // Codes with both top bits set are error statuses, such as 0xC0000005 for an access violation,
    // and are taken as a crash. There is no shared call page here, so kNoCall is passed.
    const bool crashed = (code & 0xC0000000u) == 0xC0000000u;
    outcome = outcomeOf(received, !crashed, code, host::kNoCall);
  }
  outcome.output = capturedFrom(outputFile);
  outcome.errors = capturedFrom(errorFile);
  return outcome;
}
#endif

} // namespace tarvex::isolation
