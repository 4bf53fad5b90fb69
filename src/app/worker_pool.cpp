// The worker pool: fork, a pipe per worker with a small message format (progress, totals, or a
// failure's text), and the parent's poll over them.
#include "app/worker_pool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

namespace {

enum class MessageKind : std::int32_t { Progress, Done, Failed };
// The header crosses the pipe as raw bytes, which works because both ends are the same program
// image after a fork. The size counts the body alone, without the header.
struct MessageHeader {
  MessageKind kind;
  std::int32_t size;
};

// A pipe may take fewer bytes than offered, so the loop moves on by what was accepted. An
// interrupted write is retried; any other failure returns false.
bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void send(int fd, MessageKind kind, const void* data, std::size_t size) {
  const MessageHeader h{kind, static_cast<std::int32_t>(size)};
  writeAll(fd, &h, sizeof h);
  if (size > 0) writeAll(fd, data, size);
}

// The parent's view of one child. The buffer keeps bytes that do not yet form a whole message, and
// an fd of -1 marks a pipe the parent is no longer polling.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string buffer;
  std::int64_t done = 0;
  bool finished = false;
  double seconds = 0;  // from the pool's start until the totals came in
  std::string error;
  SimTotals totals;
};

// Takes whole messages off the buffer; returns false when the worker said it is finished.
void drain(Worker& w) {
  // One read can bring several messages or part of one. With an 8-byte header and an 8-byte
  // progress body, 20 buffered bytes yield one message of 16, and the other 4 wait for the next
  // read.
  for (;;) {
    if (w.buffer.size() < sizeof(MessageHeader)) return;
    MessageHeader h;
    std::memcpy(&h, w.buffer.data(), sizeof h);
    const std::size_t total = sizeof h + static_cast<std::size_t>(h.size);
    if (w.buffer.size() < total) return;
    const char* body = w.buffer.data() + sizeof h;
    switch (h.kind) {
      case MessageKind::Progress:
        if (h.size == sizeof(std::int64_t)) std::memcpy(&w.done, body, sizeof w.done);
        break;
      case MessageKind::Done:
        // SimTotals must stay trivially copyable: a string or pointer member would refer to the
        // child's memory.
        if (h.size == sizeof(SimTotals)) std::memcpy(&w.totals, body, sizeof w.totals);
        w.finished = true;
        break;
      case MessageKind::Failed:
        w.error.assign(body, static_cast<std::size_t>(h.size));
        w.finished = true;
        break;
    }
    w.buffer.erase(0, total);
  }
}

}  // namespace

SimTotals runInWorkerProcesses(int count, const SimJob& job, const Progress& progress, WorkerSeconds* finished) {
  // A fork copies unflushed stream buffers, so text left in them could be printed again by a
  // child.
  std::cout.flush();
  std::cerr.flush();
  const auto start = std::chrono::steady_clock::now();
  std::vector<Worker> workers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot start a worker: no pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start a worker process");
    if (pid == 0) {
      ::close(fds[0]);
      const int out = fds[1];
      try {
        auto last = std::chrono::steady_clock::now();
        const SimTotals t = job(i, [out, &last](std::int64_t done) {
          const auto now = std::chrono::steady_clock::now();
          // Reports within 100 ms of the last one sent are dropped, to keep a fast job from
          // flooding the pipe; the final count arrives with the totals.
          if (now - last < std::chrono::milliseconds(100)) return;
          last = now;
          send(out, MessageKind::Progress, &done, sizeof done);
        });
        send(out, MessageKind::Done, &t, sizeof t);
      } catch (const std::exception& e) {
        // An exception cannot leave the child process, so its text is sent for the parent to
        // throw.
        const std::string what = e.what();
        send(out, MessageKind::Failed, what.data(), what.size());
      }
      ::close(out);
      ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is closed before the next fork, so later children do not inherit it
    // and it cannot delay this pipe's end of file.
    workers[static_cast<std::size_t>(i)].pid = pid;
    workers[static_cast<std::size_t>(i)].fd = fds[0];
  }

  std::size_t open = workers.size();
  std::vector<pollfd> polls;
  while (open > 0) {
    polls.clear();
    for (const Worker& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    // The 200 ms timeout keeps progress calls coming while the workers are silent.
    if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      char chunk[4096];
      const auto it = std::find_if(polls.begin(), polls.end(), [&](const pollfd& p) { return p.fd == w.fd; });
      // A hang-up also sets revents, so a worker that exits gets the read that finds end of file
      // and closes its pipe.
      if (it == polls.end() || it->revents == 0) continue;
      const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
      if (n > 0) {
        w.buffer.append(chunk, static_cast<std::size_t>(n));
        const bool wasFinished = w.finished;
        drain(w);
        if (w.finished && !wasFinished)
          w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(w.fd);
      w.fd = -1;
      --open;
    }
    if (progress) {
      std::int64_t done = 0;
      // The last progress report can lag behind, so a finished worker counts by its totals.
      for (const Worker& w : workers) done += w.finished ? w.totals.spins : w.done;
      progress(done);
    }
  }
  SimTotals all;
  std::string errors;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    Worker& w = workers[i];
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!w.error.empty())
      errors += "worker " + std::to_string(i) + ": " + w.error + "\n";
    else if (!w.finished)
      errors += "worker " + std::to_string(i) + " ended without its totals\n";
    else
      all.add(w.totals);
  }
  // Thrown only after every child has been waited for; the cut removes the trailing newline.
  if (!errors.empty()) throw std::runtime_error(errors.substr(0, errors.size() - 1));
  if (finished) {
    finished->clear();
    for (const Worker& w : workers) finished->push_back(w.seconds);
  }
  return all;
}


}  // namespace velmora
