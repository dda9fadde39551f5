#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A serial port made of a pseudo-terminal: the program opens the terminal side under a
// COM name, the test reads what arrived and inspects the line settings the program left.
//
//   TempFolder folder;  SetSettingsFolder(folder.path());
//   PtySerialPort port(u"COM3");   // writes COM3=/dev/pts/N into [Ports] of Printer.ini
//   ... SendToPrinter(...) over COM3 ...
//   ASSERT_TRUE(port.waitForBytes(5));
//   EXPECT_EQ(port.line().speed, 9600u);
//
// Set the settings folder before making the port. unplug() takes the far side away, so
// that every further write on the port fails; a new PtySerialPort under the same name then
// stands for the printer plugged in again (the mapping is rewritten).
class PtySerialPort {
  public:
    struct Line {
        uint32_t speed = 0;
        int dataBits = 0;
        char parity = 'N';  // N, O, E, M (mark), S (space)
        int stopBits = 1;
        bool hardwareFlow = false;       // CRTSCTS
        bool xonXoffOut = false;         // IXON
        bool xonXoffIn = false;          // IXOFF
        uint8_t xon = 0;                 // VSTART
        uint8_t xoff = 0;                // VSTOP
        bool raw = false;                // no canonical mode, echo, signals or output processing
        bool receiverOn = false;         // CREAD
        bool ignoresModemLines = false;  // CLOCAL
        bool exclusive = false;          // TIOCEXCL: nobody else may open it
    };

    explicit PtySerialPort(const std::u16string &comName = u"COM3");
    ~PtySerialPort();
    PtySerialPort(const PtySerialPort &) = delete;
    PtySerialPort &operator=(const PtySerialPort &) = delete;

    const std::string &devicePath() const { return path_; }
    std::string bytes() const;
    bool waitForBytes(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The line as the terminal has it now (until unplug()).
    Line line() const;
    void unplug();
    // A slow printer: while paused, what the program writes waits in the terminal.
    void pauseReading();
    void resumeReading();
    // A printer that takes only so many bytes a second (0: as fast as they come), in
    // twenty portions a second.
    void setReadRate(size_t bytesPerSecond);

  private:
    void run();

    std::string path_;
    int master_ = -1;
    int holder_ = -1;  // our own opening of the terminal side, so the master never hangs up
    int wake_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string bytes_;
    bool unplugging_ = false;
    bool paused_ = false;
    bool stop_ = false;
    size_t readRate_ = 0;
    std::thread reader_;
};
