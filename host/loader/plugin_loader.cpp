/*
 * Loads a plug-in module with dlopen or LoadLibraryW and binds its five entry points, each through
 * guarded. open loads the named file. openFreshCopy first copies the file into a held private
 * folder and loads the copy, so PluginLibrary keeps that folder alive and removes the copy when it
 * is destroyed. Failures surface as PluginLoadError naming the user's path, not the copy's.
 */
#include "host/loader/plugin_loader.h"

#include "host/loader/checked_file.h"
#include "host/loader/plugin_entry_guard.h"
#include "host/loader/private_folder.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
std::string lastSystemError() {
  char text[256] = "unknown error";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof(text), nullptr);
  std::string message = text;
  // System messages can end with a line break; it is stripped so the reason fits inside a one-line
  // error message.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

void *openLibrary(const fs::path &path, std::string &error) {
  HMODULE module = LoadLibraryW(path.wstring().c_str());
  if (module == nullptr) {
    error = lastSystemError();
  }
  return reinterpret_cast<void *>(module);
}

void *findSymbol(void *handle, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeLibrary(void *handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void *openLibrary(const fs::path &path, std::string &error) {
  // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here rather
  // than at a later call. RTLD_LOCAL keeps the module's symbols from resolving references in later
  // loads.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    error = reason ? reason : "unknown error";
  }
  return handle;
}

void *findSymbol(void *handle, const char *name) { return dlsym(handle, name); }

void closeLibrary(void *handle) { dlclose(handle); }
#endif

template <typename Fn> void bind(void *handle, const fs::path &path, const char *name, Fn &slot) {
  void *symbol = findSymbol(handle, name);
  if (symbol == nullptr) {
    throw PluginLoadError("plug-in '" + path.string() + "' has no entry point '" + name + "'");
  }
  // The slot holds the address that guarded returns, so every later call goes through the guard.
  slot = guarded(reinterpret_cast<Fn>(symbol));
}

void requireExisting(const fs::path &path) {
  if (!fs::exists(path)) {
    throw PluginLoadError("plug-in '" + path.string() + "' does not exist");
  }
}

} // namespace

PluginLibrary::PluginLibrary(void *handle, fs::path path, fs::path copy,
                             std::shared_ptr<PrivateFolder> folder)
    : handle_(handle), path_(std::move(path)), copy_(std::move(copy)), folder_(std::move(folder)) {}

PluginLibrary::~PluginLibrary() {
  closeLibrary(handle_);
  // The copy is removed only after the module is closed, and a failed removal is ignored.
  if (!copy_.empty()) {
    std::error_code ignored;
    fs::remove(copy_, ignored);
  }
}

std::unique_ptr<PluginLibrary> PluginLibrary::open(const fs::path &path) {
  requireExisting(path);
  return load(path, path, {}, nullptr);
}

std::unique_ptr<PluginLibrary> PluginLibrary::load(const fs::path &file, const fs::path &path,
                                                   const fs::path &copy,
                                                   std::shared_ptr<PrivateFolder> folder) {
  std::string reason;
  void *handle = openLibrary(file, reason);
  if (handle == nullptr) {
    // The system names the file it opened; the user knows the one they gave.
    for (std::size_t at; !copy.empty() && (at = reason.find(copy.string())) != std::string::npos;) {
      reason.replace(at, copy.string().size(), path.string());
    }
    throw PluginLoadError("cannot load plug-in '" + path.string() + "': " + reason);
  }
  // The library object exists before binding, so when a bind throws, the unique_ptr closes the
  // handle and, for a copy, removes the file.
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle, path, copy, std::move(folder)));
  PluginExports &exports = library->exports_;
  bind(handle, path, "DLLGetSDKVersion", exports.getSdkVersion);
  bind(handle, path, "DLLInitPrivate", exports.initPrivate);
  bind(handle, path, "DLLGetReferenceNumber", exports.getReferenceNumber);
  bind(handle, path, "DLLInit", exports.init);
  bind(handle, path, "DLLKill", exports.kill);
  return library;
}

std::unique_ptr<PluginLibrary> PluginLibrary::openFreshCopy(const fs::path &path) {
  requireExisting(path);
  std::shared_ptr<PrivateFolder> folder = PrivateFolder::hold();
  // The copy keeps the original's stem and extension.
  const fs::path copy = folder->newName(path.stem().string(), path.extension().string());
  try {
    copyToNewFile(path, copy);
  } catch (const std::system_error &failure) {
    // createExclusive may have made a partial file before the failure; it is removed before the
    // error is reported as PluginLoadError.
    std::error_code ignored;
    fs::remove(copy, ignored);
    throw PluginLoadError("cannot copy plug-in '" + path.string() +
                          "': " + failure.code().message());
  }
  try {
    return load(copy, path, copy, std::move(folder));
  } catch (...) {
    std::error_code ignored;
    fs::remove(copy, ignored);
    throw;
  }
}

} // namespace tarvex::host
