#pragma once

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Expected printer bytes written as hex pairs ("1F 1B 1F FF 03 0A 00"); a text between
// double quotes stands for its own bytes ("1B 40 \"AT\" 0A").
inline std::vector<uint8_t> Hex(std::string_view written) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < written.size();) {
        const char c = written[at];
        if (c == ' ') {
            ++at;
        } else if (c == '"') {
            const size_t end = written.find('"', at + 1);
            bytes.insert(bytes.end(), written.begin() + at + 1, written.begin() + end);
            at = end + 1;
        } else {
            bytes.push_back(
                static_cast<uint8_t>(std::stoi(std::string(written.substr(at, 2)), nullptr, 16)));
            at += 2;
        }
    }
    return bytes;
}

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Bytes as hex pairs, so that a failing comparison shows where the blocks differ.
inline std::string HexOf(const std::vector<uint8_t> &bytes) {
    std::ostringstream out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << (i ? " " : "") << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
            << static_cast<int>(bytes[i]);
    }
    return out.str();
}
