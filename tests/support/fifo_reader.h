// A reader of a named pipe on a thread of its own.  Made before the
// program under test starts, so that the program's open finds a reader;
// it collects what comes until the writer has come and gone, and gives
// up after 20 s in which nothing came (a program that never opens its
// end).
#ifndef TESTS_SUPPORT_FIFO_READER_H
#define TESTS_SUPPORT_FIFO_READER_H

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

class FifoReader {
  public:
    explicit FifoReader(const std::string &path)
        : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { collect(); }) {}
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;
    ~FifoReader() {
        if (thread_.joinable())
            thread_.join();
    }

    bool opened() const { return fd_ >= 0; }

    // Waits for the writer to be gone; what it wrote.
    const std::string &join() {
        if (thread_.joinable())
            thread_.join();
        return got_;
    }

  private:
    void collect() {
        if (fd_ < 0)
            return;
        char buf[65536];
        for (int waits = 0; waits < 200;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) == 0) {
                ++waits;
                continue;
            }
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n == 0)
                break;
            if (n > 0)
                got_.append(buf, static_cast<size_t>(n));
        }
        close(fd_);
    }

    int fd_;
    std::string got_;
    std::thread thread_;
};

#endif
