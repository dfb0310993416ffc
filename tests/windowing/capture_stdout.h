#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// Collects what is written to file descriptor 1 while it lives.
class StdoutCapture {
public:
    // Standard output is fully buffered meanwhile, as it is into a pipe or a
    // file, so that written() shows what was flushed.
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Stops capturing and returns everything written meanwhile.
    std::string text() {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            out.append(buffer, n);
        return out;
    }

    // What has reached the file so far, without flushing standard output.
    std::string written() const {
        // Reads from the start and puts the offset, which descriptor 1
        // shares, back at the end for the writes to come (pread is POSIX
        // only).
        std::string out;
        char buffer[4096];
        const int fd = fileno(file_);
        const auto end = lseek(fd, 0, SEEK_CUR);
        lseek(fd, 0, SEEK_SET);
        int n;
        while ((n = static_cast<int>(read(fd, buffer, sizeof buffer))) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        lseek(fd, end, SEEK_SET);
        return out;
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
        std::setvbuf(stdout, nullptr, isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};
