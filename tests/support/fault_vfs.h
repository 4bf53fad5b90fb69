// An SQLite VFS over the default one that fails writes or syncs on demand, for write-fault tests.
//
// Register it once with FaultVfs::get() and open a store with SqliteStoreOptions::vfs =
// FaultVfs::kName; then the switches make every write of the database and its log fail (as a
// device error or a full disk would) or every sync fail (as fdatasync refusing would), until
// they are turned off again.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace velmora::testing {

class FaultVfs {
 public:
  static constexpr const char* kName = "velmora-faults";
  enum class Fault { none, writeError, diskFull, syncError };

  static FaultVfs& get() {
    static FaultVfs vfs;
    return vfs;
  }
  // The fault, for `times` operations of its kind (all of them while negative).
  void set(Fault fault, int times = -1) {
    remaining_ = times;
    fault_ = fault;
  }
  Fault fault() const { return fault_; }
  int failures() const { return failures_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  FaultVfs() {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    vfs_ = *base;
    vfs_.zName = kName;
    vfs_.pAppData = base;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs_.xOpen = &open;
    methods_ = {};
    methods_.iVersion = 3;
    methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
      return real(f)->pMethods->xRead(real(f), buf, n, at);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
      const Fault fault = get().fault_;
      if ((fault == Fault::writeError || fault == Fault::diskFull) && get().hit()) {
        return fault == Fault::diskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
      }
      return real(f)->pMethods->xWrite(real(f), buf, n, at);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      if (get().fault_ == Fault::syncError && get().hit()) return SQLITE_IOERR_FSYNC;
      return real(f)->pMethods->xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    methods_.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
    methods_.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
      return real(f)->pMethods->xFetch(real(f), at, n, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
      return real(f)->pMethods->xUnfetch(real(f), at, p);
    };
    sqlite3_vfs_register(&vfs_, 0);
  }

  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // Counts one failure; the last of a counted fault turns it off.
  bool hit() {
    ++failures_;
    if (remaining_ > 0 && --remaining_ == 0) fault_ = Fault::none;
    return true;
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
    File* wrapped = reinterpret_cast<File*>(file);
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    std::memset(wrapped->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, wrapped->real, flags, outFlags);
    wrapped->base.pMethods = wrapped->real->pMethods ? &get().methods_ : nullptr;
    return rc;
  }

  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  std::atomic<Fault> fault_{Fault::none};
  std::atomic<int> failures_{0};
  std::atomic<int> remaining_{-1};
};

}  // namespace velmora::testing
