#include "platform/os/memory_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kFirstFd = 1000;  // far from the process's own descriptors
constexpr dev_t kDevice = 0x51;
constexpr size_t kSpares = 16;            // nodes and entries kept for reuse
constexpr size_t kSpareRoom = 1 << 20;  // the most room a kept node holds

bool Readable(int flags) { return (flags & O_ACCMODE) != O_WRONLY; }
bool Writable(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

}  // namespace

MemoryFiles::MemoryFiles() : user_(::getuid()), group_(::getgid()) { Insert("", NewNode(true, 0777)); }

std::shared_ptr<MemoryFiles::Node> MemoryFiles::NewNode(bool folder, mode_t mode) {
  std::shared_ptr<Node> node;
  if (spare_nodes_.empty()) {
    node = std::make_shared<Node>();
  } else {
    node = std::move(spare_nodes_.back());
    spare_nodes_.pop_back();
    node->bytes.clear();
  }
  node->folder = folder;
  node->mode = mode & 07777;
  node->inode = next_inode_++;
  Touch(*node);
  return node;
}

std::shared_ptr<MemoryFiles::Node>* MemoryFiles::Insert(std::string_view key, std::shared_ptr<Node> node) {
  if (spare_entries_.empty()) return &nodes_.emplace(std::string(key), std::move(node)).first->second;
  Nodes::node_type entry = std::move(spare_entries_.back());
  spare_entries_.pop_back();
  entry.key().assign(key);
  entry.mapped() = std::move(node);
  return &nodes_.insert(std::move(entry)).position->second;
}

void MemoryFiles::Remove(Nodes::iterator at) {
  Nodes::node_type entry = nodes_.extract(at);
  Release(entry.mapped());
  if (spare_entries_.size() < kSpares) spare_entries_.push_back(std::move(entry));
}

void MemoryFiles::Release(std::shared_ptr<Node>& node) {
  // A large file's room is given back rather than kept.
  if (node.use_count() == 1 && node->bytes.capacity() <= kSpareRoom && spare_nodes_.size() < kSpares) {
    spare_nodes_.push_back(std::move(node));
  }
  node.reset();
}

// The key of a name: its parts joined by '/', without "." and empty parts,
// each ".." taking off the part before it; the current folder is the root,
// so "/x" and "x" are one file. Every part before the last must be a folder.
MemoryFiles::Found MemoryFiles::Find(const char* path) {
  Found found;
  std::string_view name(path);
  if (name.empty()) {
    errno = ENOENT;
    return found;
  }
  key_.clear();
  // A name in the root, the most common, is its own key, also after "./"
  // (a temporary file beside an output in the current folder).
  while (name.size() > 2 && name[0] == '.' && name[1] == '/') name.remove_prefix(2);
  if (name.find('/') == std::string_view::npos && name != "." && name != "..") {
    key_ = name;
  } else {
    size_t start = 0;
    while (start <= name.size()) {
      size_t end = std::min(name.find('/', start), name.size());
      std::string_view part = name.substr(start, end - start);
      start = end + 1;
      if (part.empty() || part == ".") continue;
      // The key so far must be a folder to look into it.
      if (!IsFolder(key_)) return found;
      if (part == "..") {
        size_t slash = key_.rfind('/');
        key_.resize(slash == std::string::npos ? 0 : slash);
        continue;
      }
      if (!key_.empty()) key_ += '/';
      key_ += part;
    }
  }
  auto at = nodes_.find(std::string_view(key_));
  if (at != nodes_.end()) {
    // "file/" names no folder.
    if (name.back() == '/' && !at->second->folder) {
      errno = ENOTDIR;
      return found;
    }
    found.node = &at->second;
  }
  found.reachable = true;
  found.key = key_;
  return found;
}

// Find, for a name that must exist: without a node, errno tells why.
MemoryFiles::Found MemoryFiles::FindExisting(const char* path) {
  Found found = Find(path);
  if (found.reachable && !found.node) errno = ENOENT;
  return found;
}

// Whether `key` names a folder; errno tells why not.
bool MemoryFiles::IsFolder(std::string_view key) {
  auto at = nodes_.find(key);
  if (at == nodes_.end()) {
    errno = ENOENT;
    return false;
  }
  if (!at->second->folder) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// Whether the folder that would hold `key` exists; errno tells why not.
bool MemoryFiles::FolderOf(std::string_view key) {
  size_t slash = key.rfind('/');
  return IsFolder(slash == std::string_view::npos ? std::string_view() : key.substr(0, slash));
}

MemoryFiles::OpenFile* MemoryFiles::Descriptor(int fd) {
  size_t index = static_cast<size_t>(fd - kFirstFd);
  if (fd < kFirstFd || index >= open_.size() || open_[index].node == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  return &open_[index];
}

void MemoryFiles::Fill(const Node& node, struct stat* info) const {
  std::memset(info, 0, sizeof *info);
  info->st_dev = kDevice;
  info->st_ino = node.inode;
  info->st_mode = (node.folder ? S_IFDIR : S_IFREG) | node.mode;
  info->st_nlink = 1;
  info->st_uid = user_;
  info->st_gid = group_;
  info->st_size = static_cast<off_t>(node.bytes.size());
  info->st_blksize = 4096;
  info->st_blocks = static_cast<blkcnt_t>((node.bytes.size() + 511) / 512);
  info->st_mtim.tv_sec = static_cast<time_t>(node.modified / 1000000000);
  info->st_mtim.tv_nsec = static_cast<long>(node.modified % 1000000000);
}

bool MemoryFiles::Put(const std::string& path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  Found found = Find(path.c_str());
  if (!found.reachable || found.key.empty() || (found.node && (*found.node)->folder)) return false;
  if (!found.node) {
    if (!FolderOf(found.key)) return false;
    found.node = Insert(found.key, NewNode(false, 0666));
  }
  Node& node = **found.node;
  node.bytes.assign(bytes);
  Touch(node);
  return true;
}

bool MemoryFiles::Get(const std::string& path, std::string& bytes) {
  std::lock_guard lock(mutex_);
  bytes.clear();
  Found found = Find(path.c_str());
  if (!found.node || (*found.node)->folder) return false;
  bytes.assign((*found.node)->bytes);
  return true;
}

bool MemoryFiles::MakeFolder(const std::string& path) {
  std::lock_guard lock(mutex_);
  Found found = Find(path.c_str());
  if (!found.reachable || found.node || !FolderOf(found.key)) return false;
  Insert(found.key, NewNode(true, 0777));
  return true;
}

size_t MemoryFiles::OpenCount() {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(open_.begin(), open_.end(), [](const OpenFile& file) { return file.node != nullptr; }));
}

int MemoryFiles::Open(const char* path, int flags, mode_t mode) {
  std::lock_guard lock(mutex_);
  Found found = Find(path);
  if (!found.reachable) return -1;
  if (found.node) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
      errno = EEXIST;
      return -1;
    }
    if ((*found.node)->folder && Writable(flags)) {
      errno = EISDIR;
      return -1;
    }
  } else {
    if (!(flags & O_CREAT)) {
      errno = ENOENT;
      return -1;
    }
    if (!FolderOf(found.key)) return -1;
    found.node = Insert(found.key, NewNode(false, mode));
  }
  Node& node = **found.node;
  if ((flags & O_DIRECTORY) && !node.folder) {
    errno = ENOTDIR;
    return -1;
  }
  if ((flags & O_TRUNC) && Writable(flags) && !node.bytes.empty()) {
    node.bytes.clear();
    Touch(node);
  }
  size_t index = 0;
  while (index < open_.size() && open_[index].node != nullptr) ++index;
  if (index == open_.size()) open_.emplace_back();
  open_[index] = {*found.node, flags, 0};
  return kFirstFd + static_cast<int>(index);
}

int MemoryFiles::Close(int fd) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Descriptor(fd);
  if (file == nullptr) return -1;
  Release(file->node);
  return 0;
}

int MemoryFiles::Stat(const char* path, struct stat* info) {
  std::lock_guard lock(mutex_);
  Found found = FindExisting(path);
  if (!found.node) return -1;
  Fill(**found.node, info);
  return 0;
}

int MemoryFiles::Lstat(const char* path, struct stat* info) { return Stat(path, info); }

int MemoryFiles::Fstat(int fd, struct stat* info) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Descriptor(fd);
  if (file == nullptr) return -1;
  Fill(*file->node, info);
  return 0;
}

int MemoryFiles::Access(const char* path, int mode) {
  std::lock_guard lock(mutex_);
  Found found = FindExisting(path);
  if (!found.node) return -1;
  mode_t bits = (*found.node)->mode;
  if (((mode & R_OK) && !(bits & 0444)) || ((mode & W_OK) && !(bits & 0222)) ||
      ((mode & X_OK) && !(bits & 0111))) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

ssize_t MemoryFiles::ReadAt(int fd, void* bytes, size_t count, off_t offset) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Descriptor(fd);
  if (file == nullptr) return -1;
  if (!Readable(file->flags) || offset < 0) {
    errno = !Readable(file->flags) ? EBADF : EINVAL;
    return -1;
  }
  if (file->node->folder) {
    errno = EISDIR;
    return -1;
  }
  const std::string& held = file->node->bytes;
  size_t from = static_cast<size_t>(offset);
  if (from >= held.size()) return 0;
  size_t got = std::min(count, held.size() - from);
  std::memcpy(bytes, held.data() + from, got);
  return static_cast<ssize_t>(got);
}

ssize_t MemoryFiles::Write(int fd, const void* bytes, size_t count) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Descriptor(fd);
  if (file == nullptr) return -1;
  if (!Writable(file->flags)) {
    errno = EBADF;
    return -1;
  }
  std::string& held = file->node->bytes;
  if (file->flags & O_APPEND) file->position = held.size();
  if (held.size() < file->position + count) held.resize(file->position + count);
  std::memcpy(held.data() + file->position, bytes, count);
  file->position += count;
  Touch(*file->node);
  return static_cast<ssize_t>(count);
}

int MemoryFiles::Fchmod(int fd, mode_t mode) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Descriptor(fd);
  if (file == nullptr) return -1;
  file->node->mode = mode & 07777;
  return 0;
}

int MemoryFiles::Fsync(int fd) {
  std::lock_guard lock(mutex_);
  return Descriptor(fd) == nullptr ? -1 : 0;
}

int MemoryFiles::Flock(int fd, int) {
  std::lock_guard lock(mutex_);
  return Descriptor(fd) == nullptr ? -1 : 0;
}

int MemoryFiles::Rename(const char* from, const char* to) {
  std::lock_guard lock(mutex_);
  Found source = FindExisting(from);
  if (!source.node) return -1;
  other_key_.assign(source.key);  // Find's key is the target's next
  std::shared_ptr<Node> moved = *source.node;
  Found target = Find(to);
  if (!target.reachable) return -1;
  if (other_key_ == target.key) return 0;
  if (moved->folder) {
    errno = EXDEV;
    return -1;
  }
  if (target.node && (*target.node)->folder) {
    errno = EISDIR;
    return -1;
  }
  if (!FolderOf(target.key)) return -1;
  if (target.node) {
    Release(*target.node);
    *target.node = std::move(moved);
  } else {
    Insert(target.key, std::move(moved));
  }
  Remove(nodes_.find(std::string_view(other_key_)));
  return 0;
}

int MemoryFiles::Unlink(const char* path) {
  std::lock_guard lock(mutex_);
  Found found = FindExisting(path);
  if (!found.node) return -1;
  if ((*found.node)->folder) {
    errno = EISDIR;
    return -1;
  }
  Remove(nodes_.find(found.key));
  return 0;
}

bool MemoryFiles::ListFolder(const char* path, std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  names.clear();
  Found found = Find(path);
  if (!found.reachable) return false;
  if (!found.node || !(*found.node)->folder) {
    errno = found.node ? ENOTDIR : ENOENT;
    return false;
  }
  // The entries are the keys whose folder is this one, in no order, as a
  // folder's are read.
  names.reserve(nodes_.size());
  for (const auto& [key, node] : nodes_) {
    size_t slash = key.rfind('/');
    std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(key).substr(0, slash);
    if (!key.empty() && folder == found.key) {
      names.push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    }
  }
  return true;
}
