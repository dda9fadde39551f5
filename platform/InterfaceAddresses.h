#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The IPv4 addresses of the interfaces through rtnetlink, with what `ip address` shows of
// their lifetime, and adding or deleting one. Addresses in host order. Reading needs no
// privilege; adding and deleting need CAP_NET_ADMIN.

inline constexpr uint32_t kForeverLifetime = 0xFFFFFFFF;

struct InterfaceAddress {
    unsigned interfaceIndex = 0;
    uint32_t address = 0;
    int prefixLength = 0;
    uint32_t validSeconds = kForeverLifetime;  // seconds left, or kForeverLifetime
    bool permanent = false;                    // set by hand, without a lifetime
};

// The IPv4 addresses in one read of an RTM_GETADDR dump; done is set once the dump's end
// (or an error) is among the messages.
std::vector<InterfaceAddress> ParseAddressMessages(const uint8_t *data, size_t length, bool &done);

// Empty when it cannot be read.
std::vector<InterfaceAddress> ReadInterfaceAddresses();

// Adds address/prefixLength beside the interface's own addresses, valid for lifetime
// seconds, after which the kernel removes it by itself. 0, or the error number (EPERM
// without the right, EEXIST when the interface holds it already).
int AddInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength,
                        uint32_t lifetimeSeconds);
// Deletes exactly that address. 0, or the error number (EADDRNOTAVAIL when it is not there).
int DeleteInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength);
