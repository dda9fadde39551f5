#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Stand-in device files for the parallel and the USB link.

// A parallel port made of a FIFO in a temporary folder, mapped to an LPT name through
// [Ports] of Printer.ini (set the settings folder first). A reader collects what arrives.
// stopReading() closes the reading side: further writes fail as on a port whose cable
// was pulled.
class FifoParallelPort {
  public:
    FifoParallelPort(const std::string &folder, const std::u16string &lptName = u"LPT1");
    ~FifoParallelPort();
    FifoParallelPort(const FifoParallelPort &) = delete;
    FifoParallelPort &operator=(const FifoParallelPort &) = delete;

    const std::string &path() const { return path_; }
    std::string bytes() const;
    bool waitForBytes(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20));
    void stopReading();

  private:
    void run();

    std::string path_;
    int reader_ = -1;
    int keeper_ = -1;  // a writer of our own, so the reader never sees the end of the FIFO
    int wake_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string bytes_;
    bool stopping_ = false;
    bool closing_ = false;
    std::thread thread_;
};

// USB printers simulated by a folder that KORVEX_USB_DEVICE_DIR points at (set by the
// constructor, restored by the destructor). Each printer is a regular file whose content
// is what was written to it; an inactive printer is a symbolic link to nothing.
class StandInUsbPrinters {
  public:
    explicit StandInUsbPrinters(const std::string &folder);
    ~StandInUsbPrinters();
    StandInUsbPrinters(const StandInUsbPrinters &) = delete;
    StandInUsbPrinters &operator=(const StandInUsbPrinters &) = delete;

    const std::string &folder() const { return folder_; }
    // Adds printer name ("lp0"); returns its path.
    std::string add(const std::string &name);
    void addInactive(const std::string &name);
    void remove(const std::string &name);
    // What was written to printer name so far.
    std::string contents(const std::string &name) const;

  private:
    std::string folder_;
    bool hadValue_ = false;
    std::string oldValue_;
};
