// bench_send_file FILE ADDRESS PORT: sends the file as one block with SendToPrinter over
// the network link, as the program sends a file; exit status 0 when it went.
#include "link/Link.h"
#include "link/LinkState.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char **argv) {
    in_addr address{};
    if (argc != 4 || inet_pton(AF_INET, argv[2], &address) != 1) {
        std::fprintf(stderr, "usage: bench_send_file FILE ADDRESS PORT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<uint8_t> block(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in || !in.read(reinterpret_cast<char *>(block.data()),
                        static_cast<std::streamsize>(block.size()))) {
        std::fprintf(stderr, "bench_send_file: cannot read %s\n", argv[1]);
        return 1;
    }
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = ntohl(address.s_addr);
        link.printerPort = static_cast<uint16_t>(std::atoi(argv[3]));
    });
    const bool sent = SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
    CloseAllPorts();
    if (!sent) {
        std::fprintf(stderr, "bench_send_file: the send failed\n");
        return 1;
    }
    return 0;
}
