// bench_status_latency ADDRESS PRINT_PORT STATUS_PORT FILE CLIENTS SECONDS: CLIENTS
// connections stream FILE to the print port over and over while one asks the status port
// (1B 76 00) again as soon as each answer is in, for SECONDS seconds; prints how many
// answers came and their times (median, 99th percentile, slowest) in milliseconds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The caller owns the returned descriptor and must close it. After a failed connect the socket is
// closed here, so -1 leaves nothing open.
int Connect(const sockaddr_in &to) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) {
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

bool SendAll(int fd, const std::vector<char> &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns
        // a broken connection into an error here instead of a SIGPIPE that ends the process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Waits for a whole four-byte answer; false when the connection ended or none came in
// a minute.
bool ReadAnswer(int fd) {
    size_t got = 0;
    while (got < 4) {
        pollfd p{fd, POLLIN, 0};
        char answer[4];
        if (poll(&p, 1, 60000) != 1) {
            return false;
        }
        // Asks only for what is still missing: with 3 bytes in, for 1 more, so a following answer
        // stays unread. Pieces overwrite each other in the buffer, as only the count matters.
        const ssize_t n = recv(fd, answer, sizeof answer - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

double Percentile(const std::vector<double> &sorted, double fraction) {
    const size_t at = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

}  // namespace

int main(int argc, char **argv) {
    sockaddr_in print{};
    print.sin_family = AF_INET;
    if (argc != 7 || inet_pton(AF_INET, argv[1], &print.sin_addr) != 1) {
        std::fprintf(stderr,
                     "usage: bench_status_latency ADDRESS PRINT_PORT STATUS_PORT FILE CLIENTS "
                     "SECONDS\n");
        return 2;
    }
    sockaddr_in status = print;
    print.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
    status.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[3])));
    std::ifstream in(argv[4], std::ios::binary);
    const std::vector<char> stream((std::istreambuf_iterator<char>(in)), {});
    const int clients = std::atoi(argv[5]);
    const auto duration = std::chrono::seconds(std::atoi(argv[6]));
    // An unreadable file gives an empty stream, and atoi gives 0 for text that is no number, so
    // both end here. With an empty stream SendAll would succeed at once and the senders would
    // spin.
    if (stream.empty() || clients < 1 || duration.count() < 1) {
        std::fprintf(stderr, "bench_status_latency: nothing to send, no clients or no time\n");
        return 2;
    }

    std::atomic<bool> over{false};
    std::vector<int> printFds;
    for (int i = 0; i < clients; ++i) {
        const int fd = Connect(print);
        if (fd < 0) {
            std::fprintf(stderr, "bench_status_latency: cannot connect to the print port\n");
            return 1;
        }
        printFds.push_back(fd);
    }
    // Threads start only once every print connection stands: the early return above would
    // otherwise destroy joinable threads, which terminates the process.
    std::vector<std::thread> senders;
    senders.reserve(printFds.size());
    for (const int fd : printFds) {
        senders.emplace_back([&, fd] {
            while (!over && SendAll(fd, stream)) {
            }
        });
    }

    const int asker = Connect(status);
    std::vector<double> times;
    // A failed status connection skips the asking but still goes through the stopping of the
    // senders below.
    bool answered = asker >= 0;
    const auto end = Clock::now() + duration;
    const char request[] = {0x1B, 0x76, 0x00};
    // The end is checked only between requests, so the last answer may come after it and still
    // counts.
    while (answered && Clock::now() < end) {
        const auto asked = Clock::now();
        answered = send(asker, request, sizeof request, MSG_NOSIGNAL) == sizeof request &&
                   ReadAnswer(asker);
        if (answered) {
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        }
    }
    // The order matters: the flag ends the loops, shutdown wakes blocked senders, and the
    // descriptors are closed only after the joins, since an earlier close could free a number that
    // a sender still uses.
    over = true;
    for (const int fd : printFds) {
        shutdown(fd, SHUT_RDWR);  // a sender blocked in send returns
    }
    for (std::thread &sender : senders) {
        sender.join();
    }
    for (const int fd : printFds) {
        close(fd);
    }
    if (asker >= 0) {
        close(asker);
    }
    if (!answered || times.empty()) {
        std::fprintf(stderr,
                     "bench_status_latency: a status request went unanswered for a minute "
                     "(%zu answered before)\n",
                     times.size());
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%zu %.2f %.2f %.2f\n", times.size(), Percentile(times, 0.5),
                Percentile(times, 0.99), times.back());
    return 0;
}
