/*
 * Opens the transports on the caller's thread, then serves on another only if that succeeded.
 */
#include "tools/virtual-printer/PrinterThread.h"

namespace vprinter {

PrinterThread::PrinterThread(Options options, std::unique_ptr<PrintSink> sink)
    : printer_(std::move(options), std::move(sink)), error_(printer_.Start()) {
    if (error_.empty()) {
        thread_ = std::thread([this] { printer_.Run(); });
    }
}

PrinterThread::~PrinterThread() {
    Stop();
}

void PrinterThread::Stop() {
    printer_.Stop();
    // False after an earlier Stop, or when no thread started.
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace vprinter
