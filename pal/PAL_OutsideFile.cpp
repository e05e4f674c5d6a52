/*
 * Turns a path into a checked descriptor, a stdio stream or a filled buffer, or into a one-line
 * refusal. Open does the checking for all of them: it opens without waiting, examines the
 * descriptor, then makes it blocking. ReadInto adds the read loop and the final bound check for
 * both ReadOutsideFile overloads, while OpenOutsideFileStream wraps the descriptor in a FILE. A
 * refusal travels as text, and each layer either prints it or hands it to the caller, not both.
 */
#include "pal/PAL_OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pal/PAL_System.h"

namespace PAL {

namespace {

std::string Refusal(std::string_view path, const std::string& why) {
  std::string line = ShownPath(path);
  line += ": ";
  line += why;
  return line;
}

void Report(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// Declared ahead because ReadInto calls it before its definition.
OutsideFile Open(std::string_view path, std::uint64_t maxBytes, OversizeFile oversize, bool report);

// Bytes needs only clear, resize, data and size over one-byte elements, so one body serves both
// the vector and the string.
template <class Bytes>
bool ReadInto(std::string_view path, std::uint64_t maxBytes, Bytes& out, OversizeFile oversize,
              std::string* refusal) {
  out.clear();
  // Open prints only when the caller gave no place for the line, so a refusal is not reported
  // twice.
  OutsideFile file = Open(path, maxBytes, oversize, refusal == nullptr);
  if (file.descriptor < 0) {
    if (refusal) *refusal = file.refusal;
    return false;
  }
  // Under Refuse the size is already within the bound, so this is the whole file. Under ReadStart
  // a 500-byte file with a bound of 100 gives 100.
  const std::uint64_t wanted = file.size < maxBytes ? file.size : maxBytes;
  out.resize(static_cast<std::size_t>(wanted));
  std::size_t done = 0;
  bool ok = true;
  // read may return less than asked, so the loop continues from done until the buffer is full or
  // the file ends.
  while (done < out.size()) {
    const ssize_t n = ::read(file.descriptor, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;  // shrank since it was measured: take what is there
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  std::string line;
  if (!ok) {
    line = Refusal(path, std::string("cannot be read (") + std::strerror(errno) + ")");
  } else if (oversize == OversizeFile::Refuse) {
    // One byte more than the bound says the file grew past it meanwhile.
    char extra = 0;
    ssize_t n = 0;
    do {
      n = ::read(file.descriptor, &extra, 1);
    } while (n < 0 && errno == EINTR);
    if (n > 0 && done == maxBytes) {
      line = Refusal(path, "is larger than " + std::to_string(maxBytes) + " bytes");
    }
  }
  ::close(file.descriptor);
  if (!line.empty()) {
    if (!refusal) Report(line);
    if (refusal) *refusal = line;
    out.clear();
    return false;
  }
  return true;
}

OutsideFile Open(std::string_view path, std::uint64_t maxBytes, OversizeFile oversize, bool report) {
  OutsideFile result;
  const std::string name(path);
  // O_NONBLOCK: opening a FIFO that has no writer would otherwise wait for
  // one forever; a regular file ignores the flag.
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved at once, because building the refusal text may change errno and the value is tested
    // again below.
    const int error = errno;
    result.refusal = Refusal(path, std::string("cannot be opened (") + std::strerror(error) + ")");
    if (report && error != ENOENT && error != ENOTDIR) Report(result.refusal);
    return result;
  }
  struct stat info {};
  // Examining the descriptor rather than the path ties the checks to the very file that was
  // opened, even if the name is replaced meanwhile. The type is tested before the size, since
  // st_size is a byte length only for some kinds of file.
  if (::fstat(fd, &info) != 0) {
    result.refusal = Refusal(path, std::string("cannot be examined (") + std::strerror(errno) + ")");
  } else if (!S_ISREG(info.st_mode)) {
    result.refusal = Refusal(path, KindOf(info.st_mode));
  } else if (oversize == OversizeFile::Refuse && static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    result.refusal = Refusal(path, "is larger than " + std::to_string(maxBytes) + " bytes");
  } else {
    // Reads block as usual from here: a regular file never waits long.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      result.refusal = Refusal(path, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
  }
  // A non-empty refusal is the failure flag for every check above, so the descriptor is closed in
  // one place.
  if (!result.refusal.empty()) {
    ::close(fd);
    if (report) Report(result.refusal);
    return result;
  }
  result.descriptor = fd;
  result.size = static_cast<std::uint64_t>(info.st_size);
  return result;
}

}  // namespace

OutsideFile OpenOutsideFile(std::string_view path, std::uint64_t maxBytes, OversizeFile oversize) {
  return Open(path, maxBytes, oversize, true);
}

std::FILE* OpenOutsideFileStream(std::string_view path, std::uint64_t maxBytes, std::uint64_t* size,
                                 std::string* refusal) {
  OutsideFile file = Open(path, maxBytes, OversizeFile::Refuse, refusal == nullptr);
  if (file.descriptor < 0) {
    if (refusal) *refusal = file.refusal;
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes both. On failure it is still ours
  // to close, after the message has used errno.
  std::FILE* stream = ::fdopen(file.descriptor, "rb");
  if (!stream) {
    const std::string line = Refusal(path, std::string("cannot be read (") + std::strerror(errno) + ")");
    ::close(file.descriptor);
    if (refusal) {
      *refusal = line;
    } else {
      Report(line);
    }
    return nullptr;
  }
  // The size measured at opening; it is left untouched when the file is refused.
  if (size) *size = file.size;
  return stream;
}

bool ReadOutsideFile(std::string_view path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                     OversizeFile oversize, std::string* refusal) {
  return ReadInto(path, maxBytes, out, oversize, refusal);
}

bool ReadOutsideFile(std::string_view path, std::uint64_t maxBytes, std::string& out, OversizeFile oversize,
                     std::string* refusal) {
  return ReadInto(path, maxBytes, out, oversize, refusal);
}

}  // namespace PAL
