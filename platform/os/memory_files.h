// A file layer that keeps its files in memory: a folder tree whose root is
// both the current folder (relative names) and "/" (absolute ones), holding
// regular files and folders, without links. A build given it (UseFileLayer)
// reads and writes nothing on disk, which makes it cheap enough to run
// thousands of times a second, as a fuzz target does.
//
// The calls keep the system's meaning where the build can tell: open's
// O_CREAT, O_EXCL, O_TRUNC, O_APPEND and O_DIRECTORY, the errors of missing
// and wrong-kind names, device and inode numbers, sizes, and a modification
// time that moves at every change. Locks are always granted (one process),
// and a folder is never renamed. Safe to call from several threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/file_layer.h"

class MemoryFiles final : public FileLayer {
 public:
  MemoryFiles();

  // Makes `path` a regular file holding `bytes`, replacing a file there.
  // False when its folder is missing or the name is a folder.
  bool Put(const std::string& path, std::string_view bytes);
  // Reads the whole file into `bytes`, which keeps its room; false when
  // `path` is not a file.
  bool Get(const std::string& path, std::string& bytes);
  // Makes a folder; false when the name is taken or its folder is missing.
  bool MakeFolder(const std::string& path);
  // How many descriptors are open: none once a build has ended.
  size_t OpenCount();

  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int fd) override;
  int Stat(const char* path, struct stat* info) override;
  int Lstat(const char* path, struct stat* info) override;
  int Fstat(int fd, struct stat* info) override;
  int Access(const char* path, int mode) override;
  ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset) override;
  ssize_t Write(int fd, const void* bytes, size_t count) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fsync(int fd) override;
  int Flock(int fd, int operation) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  bool ListFolder(const char* path, std::vector<std::string>& names) override;

 private:
  struct Node {
    bool folder = false;
    mode_t mode = 0;
    ino_t inode = 0;
    long long modified = 0;
    std::string bytes;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    int flags = 0;
    size_t position = 0;
  };
  // What a name reaches: its key in nodes_, which stays valid until the
  // next Find, and the node there, if any; not reachable, with errno set,
  // when a folder on the way is missing or a file.
  struct Found {
    bool reachable = false;
    std::string_view key;
    std::shared_ptr<Node>* node = nullptr;  // in nodes_
  };
  // Looks keys up without making strings of them.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  // Compares keys a byte at a time, not with memcmp: under the sanitizers
  // each memcmp is reported to a fuzzer as a comparison the input steered,
  // and the names of the files kept for a build are not.
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
      }
      return true;
    }
  };

  using Nodes = std::unordered_map<std::string, std::shared_ptr<Node>, KeyHash, KeyEqual>;

  Found Find(const char* path);
  Found FindExisting(const char* path);
  bool IsFolder(std::string_view key);
  bool FolderOf(std::string_view key);
  std::shared_ptr<Node> NewNode(bool folder, mode_t mode);
  // Puts `node` under `key`; the node's place in nodes_.
  std::shared_ptr<Node>* Insert(std::string_view key, std::shared_ptr<Node> node);
  // Takes the entry at `at` out of nodes_.
  void Remove(Nodes::iterator at);
  // Lets go of `node`, keeping it for NewNode when nothing else holds it.
  void Release(std::shared_ptr<Node>& node);
  OpenFile* Descriptor(int fd);
  void Touch(Node& node) { node.modified = ++clock_; }
  void Fill(const Node& node, struct stat* info) const;

  std::mutex mutex_;
  Nodes nodes_;  // "" the root
  std::string key_;  // the key that Find made
  std::string other_key_;  // a second key, for Rename
  // Nodes and entries let go of, kept with their room: a build makes and
  // removes several files, and a fuzz target runs thousands of builds a
  // second, so that in the steady state a file costs no allocation.
  std::vector<std::shared_ptr<Node>> spare_nodes_;
  std::vector<Nodes::node_type> spare_entries_;
  std::vector<OpenFile> open_;  // descriptor kFirstFd + i
  uid_t user_;
  gid_t group_;
  ino_t next_inode_ = 1;
  long long clock_ = 0;
};
