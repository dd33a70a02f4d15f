// Files written with every write and close checked. Created files never replace anything that
// is there, a link included; failures throw std::system_error with the system's reason.
#pragma once

#include <filesystem>
#include <string_view>

namespace tarvex::host {

class CheckedFile {
public:
  // A new file with these permissions (less the umask; POSIX only): by default readable and
  // writable by this user only.
  static CheckedFile createExclusive(const std::filesystem::path &path, int permissions = 0600);
  // Something already there that is not a regular file (a device, a FIFO): written as it is.
  static CheckedFile openExisting(const std::filesystem::path &path);
  static CheckedFile standardOutput();
  // A descriptor this process holds open, e.g. one it inherited; it stays open. Throws EBADF
  // when it is not open.
  static CheckedFile borrowed(int descriptor);

  CheckedFile(CheckedFile &&other) noexcept : descriptor_(other.descriptor_), owned_(other.owned_) {
    other.descriptor_ = -1;
  }
  CheckedFile &operator=(CheckedFile &&) = delete;
  ~CheckedFile();

  void write(std::string_view bytes);
  // Closes the file; standard output stays open.
  void close();
  int descriptor() const { return descriptor_; }

private:
  CheckedFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

  int descriptor_;
  bool owned_;
};

// Copies `from` to a new file `to` made by CheckedFile::createExclusive.
void copyToNewFile(const std::filesystem::path &from, const std::filesystem::path &to);

} // namespace tarvex::host
