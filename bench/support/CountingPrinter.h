#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A printer on a loopback address of the benchmark's own that reads every connection to
// its end and counts the bytes, keeping none.
class CountingPrinter {
  public:
    // address in host order.
    CountingPrinter(uint32_t address, uint16_t port) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(address);
        local.sin_port = htons(port);
        // The longest queue the system allows: a connection that found the queue full
        // would wait for the sender's retry, a second, and time the wait instead of the
        // send.
        if (bind(listener_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
            listen(listener_, SOMAXCONN) != 0) {
            close(listener_);
            char dotted[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &local.sin_addr, dotted, sizeof dotted);
            throw std::runtime_error("cannot listen on " + std::string(dotted) + ":" +
                                     std::to_string(port));
        }
        thread_ = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            for (;;) {
                const int connection = accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                ssize_t got = 0;
                while ((got = recv(connection, buffer.data(), buffer.size(), 0)) > 0) {
                    std::lock_guard lock(mutex_);
                    received_ += static_cast<uint64_t>(got);
                    arrived_.notify_all();
                }
                close(connection);
            }
        });
    }
    ~CountingPrinter() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    CountingPrinter(const CountingPrinter &) = delete;
    CountingPrinter &operator=(const CountingPrinter &) = delete;

    // Returns once so many bytes have arrived in all.
    void WaitForTotal(uint64_t total) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return received_ >= total; });
    }

  private:
    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    uint64_t received_ = 0;
};
