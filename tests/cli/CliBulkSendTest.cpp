// A send of 64 MiB arrives at the virtual printer whole and in order.
#include "tests/cli/CliFixture.h"

namespace {

constexpr size_t kBulkBytes = size_t(64) << 20;

// Printable bytes in no repeating pattern, so that a lost, doubled or moved piece shows;
// text is what the printer reads fastest.
std::string BulkContent() {
    std::string content(kBulkBytes, ' ');
    uint32_t state = 0x4B565831;
    for (char &c : content) {
        state = state * 1664525u + 1013904223u;
        c = char(0x20 + (state >> 24) % 0x5F);
    }
    return content;
}

TEST_F(CliTest, SixtyFourMebibytesArriveWhole) {
    StartPrinter("127.117.7.1");
    const std::string content = BulkContent();
    std::ofstream(folder_.file("bulk.bin"), std::ios::binary) << content;
    const CliResult result = Cli({"send", folder_.file("bulk.bin")});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(" current sended:67108864 bytes,"), std::string::npos) << result.out;
    const std::vector<uint8_t> received = Received(kBulkBytes);
    ASSERT_EQ(received.size(), kBulkBytes);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), content.begin()));
}

}  // namespace
