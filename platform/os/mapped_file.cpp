#include "platform/os/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() {
  if (size_ > 0) munmap(const_cast<char*>(bytes_), size_);
}

bool MappedFile::Map(const std::string& path) {
  // Without waiting for a writer when the name is a named pipe: it is not
  // mapped anyway.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool mapped = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (mapped && info.st_size > 0) {
    void* bytes = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) {
      mapped = false;
    } else {
      bytes_ = static_cast<const char*>(bytes);
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  close(fd);
  return mapped;
}

void MappedFile::Release(std::size_t begin, std::size_t end) const {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (end > size_) end = size_;
  std::size_t first = (begin + page - 1) / page * page;
  std::size_t last = end == size_ ? end : end / page * page;
  // Unchanged private pages of a file: dropped, they are read again from
  // the file when touched.
  if (first < last) madvise(const_cast<char*>(bytes_) + first, last - first, MADV_DONTNEED);
}
