/*
 * Builds command bytes from text and raw parts, and feeds them through a stream interpreter onto
 * the paper roll of PaperTest.
 */
#pragma once

#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/PrinterState.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes Of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The paper roll fed through the virtual printer's stream interpreter.
class PaperPrintTest : public PaperTest {
  protected:
    // One connection: every block in turn, then the connection ends.
    void Print(std::initializer_list<Bytes> blocks) {
        // The interpreter is new for each call, but state and renderer belong to the fixture, so a
        // second Print in the same test works on the same printer state and paper.
        vprinter::StreamInterpreter interpreter(state, renderer.get(),
                                                [](const vprinter::LogEntry &) {});
        for (const Bytes &block : blocks) {
            interpreter.Feed(std::span<const uint8_t>(block));
        }
        interpreter.Flush();
    }

    vprinter::PrinterState state;
};
