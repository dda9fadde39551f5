#pragma once

#include "platform/NetworkInterfaces.h"

#include <chrono>
#include <string>
#include <thread>

// Waits until the named interface of this network namespace has its carrier (both ends of
// a veth pair up), as the kernel notes it a moment after; false after 20 s.
inline bool WaitForCarrier(const std::string &name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const Ipv4Interface &item : ListIpv4Interfaces()) {
            if (item.name == name && item.running) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
