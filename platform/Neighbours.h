#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The IPv4 neighbour (ARP) table through rtnetlink. Addresses in host order.

struct NeighbourEntry {
    int interfaceIndex = 0;
    uint32_t ip = 0;
    uint16_t state = 0;  // NUD_* bits
};

// The IPv4 entries in one read of an RTM_GETNEIGH dump; done is set once the dump's end
// (or an error) is among the messages.
std::vector<NeighbourEntry> ParseNeighbourMessages(const uint8_t *data, size_t length, bool &done);

// What flushing the neighbour tables of every interface that holds ip removes: all of
// those interfaces' IPv4 entries, except permanent and no-ARP ones, which nobody learnt.
std::vector<NeighbourEntry> EntriesToFlush(const std::vector<NeighbourEntry> &table, uint32_t ip);

// The IPv4 neighbour table of this network namespace; empty when it cannot be read.
std::vector<NeighbourEntry> ReadNeighbourTable();

// Reads the table and deletes EntriesToFlush(table, ip). Refusals (the program usually
// lacks the right) and failures are ignored, so that a connection attempt carries on.
void FlushNeighbourEntries(uint32_t ip);
