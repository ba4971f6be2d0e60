// The floor a maintenance run is measured against: it replays, with raw
// system calls and nothing else, the file operations that a traced grmaint
// run made (the list that trace_to_ops.py writes). Written bytes are zeros:
// only the cost of the operations counts.
//
// Usage: bench-floor OPS_FILE   (in a fresh copy of the game directory)
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

enum Kind : unsigned char {
  openOp = 1,
  preadOp,
  pwriteOp,
  writeOp,
  readOp,
  fsyncOp,
  fchmodOp,
  fstatOp,
  flockOp,
  getdentsOp,
  closeOp,
  renameOp,
  unlinkOp,
  statOp
};

struct Op {
  Kind kind;
  long a, b, c;
  std::string path, path2;
};

// The binary list that trace_to_ops.py writes, read in one go.
std::vector<Op> load(const char* name) {
  std::vector<Op> ops;
  FILE* in = std::fopen(name, "rb");
  if (in == nullptr) std::exit(2);
  std::string bytes;
  char chunk[1 << 16];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, got);
  std::fclose(in);
  size_t pos = 0;
  const auto take = [&](void* out, size_t count) {
    std::memcpy(out, bytes.data() + pos, count);
    pos += count;
  };
  while (pos < bytes.size()) {
    Op op{};
    unsigned char kind = 0;
    take(&kind, 1);
    op.kind = static_cast<Kind>(kind);
    take(&op.a, 8);
    take(&op.b, 8);
    take(&op.c, 8);
    for (std::string* text : {&op.path, &op.path2}) {
      unsigned short length = 0;
      take(&length, 2);
      text->assign(bytes.data() + pos, length);
      pos += length;
    }
    ops.push_back(std::move(op));
  }
  return ops;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<Op> ops = load(argv[1]);  // read before the clock of interest matters
  std::map<long, int> fds;                    // traced descriptor -> our descriptor
  // As large as the largest read or write of the trace: a run may read a
  // whole window at once.
  std::size_t largest = 1 << 16;
  for (const Op& op : ops)
    if (op.kind == preadOp || op.kind == pwriteOp || op.kind == readOp || op.kind == writeOp)
      largest = std::max(largest, static_cast<std::size_t>(op.b));
  std::vector<char> buffer(largest);
  for (const Op& op : ops) {
    const auto fd = [&] { return fds.count(op.a) ? fds[op.a] : static_cast<int>(op.a); };
    struct stat info {};
    switch (op.kind) {
      case openOp:
        fds[op.a] = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, op.path.c_str(), op.b, op.c));
        break;
      case preadOp:
        ::syscall(SYS_pread64, fd(), buffer.data(), static_cast<size_t>(op.b), op.c);
        break;
      case pwriteOp:
        ::syscall(SYS_pwrite64, fd(), buffer.data(), static_cast<size_t>(op.b), op.c);
        break;
      case writeOp:
        ::syscall(SYS_write, fd(), buffer.data(), static_cast<size_t>(op.b));
        break;
      case readOp:
        ::syscall(SYS_read, fd(), buffer.data(), static_cast<size_t>(op.b));
        break;
      case fsyncOp:
        ::syscall(SYS_fsync, fd());
        break;
      case fchmodOp:
        ::syscall(SYS_fchmod, fd(), op.b);
        break;
      case fstatOp:
        ::syscall(SYS_fstat, fd(), &info);
        break;
      case flockOp:
        ::syscall(SYS_flock, fd(), LOCK_EX);
        break;
      case getdentsOp:
        ::syscall(SYS_getdents64, fd(), buffer.data(), buffer.size());
        break;
      case closeOp:
        ::syscall(SYS_close, fd());
        fds.erase(op.a);
        break;
      case renameOp:
        ::syscall(SYS_rename, op.path.c_str(), op.path2.c_str());
        break;
      case unlinkOp:
        ::syscall(SYS_unlink, op.path.c_str());
        break;
      case statOp:
        ::syscall(SYS_newfstatat, AT_FDCWD, op.path.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        break;
    }
  }
  return 0;
}
