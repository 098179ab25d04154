/*
 * Turns an RpcTranscript into a capture file that packet tools can open, as if the traffic had
 * gone over loopback. write() puts out the classic pcap global header. It then walks the entries
 * in order, and each entry's connection id selects a Flow. The first time a flow is used, a
 * three-way handshake is written for it. After the last entry, every flow gets a FIN exchange.
 * segment() builds each frame, keeps the flow's two sequence counters moving, and appends the
 * frame with its record header to the shared buffer.
 */
#pragma once

#include "ScriptedRpcServer.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace testsupport {

// Writes a transcript of TCP payloads as a classic pcap file of Ethernet/IPv4/TCP frames on
// 127.0.0.1, with handshakes, sequence numbers and checksums, so that a dissector sees the
// conversation as it would have crossed the wire.
class PcapWriter {
public:
    bool write(const QString& path, const std::vector<RpcTranscript::Entry>& entries) {
        out.clear();
        // Standard pcap header in little-endian order: magic, version 2.4, zone 0, sigfigs 0,
        // snaplen 65535, link type 1.
        put32(0xa1b2c3d4);
        put16(2);
        put16(4);
        put32(0);
        put32(0);
        put32(65535);
        put32(1); // Ethernet
        for (const auto& entry : entries) {
            Flow& flow = flows[entry.connection];
            if (!flow.open) {
                // Connection id 3 gives client port 40003, and connection 23001 gives 43001.
                flow.clientPort = uint16_t(40000 + entry.connection % 20000);
                flow.serverPort = entry.serverPort;
                segment(flow, true, 0x02, {});  // SYN
                segment(flow, false, 0x12, {}); // SYN, ACK
                segment(flow, true, 0x10, {});  // ACK
                flow.open = true;
            }
            segment(flow, entry.fromClient, 0x18, entry.bytes); // PSH, ACK
        }
        for (auto& [id, flow] : flows) {
            segment(flow, true, 0x11, {});  // FIN, ACK
            segment(flow, false, 0x11, {}); // FIN, ACK
            segment(flow, true, 0x10, {});  // ACK
        }
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) ==
                   qint64(out.size());
    }

private:
    // Each side starts from a fixed initial sequence number. Each counter holds the next sequence
    // number that side will send.
    struct Flow {
        bool open = false;
        uint16_t clientPort = 0;
        uint16_t serverPort = 0;
        uint32_t clientSeq = 1000;
        uint32_t serverSeq = 5000;
    };

    // Record and global headers are host-order fields written little-endian to match the magic.
    // The packet bytes inside use be16/be32.
    void put16(uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void put32(uint32_t v) {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    }
    static void be16(std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    static void be32(std::vector<uint8_t>& b, uint32_t v) {
        be16(b, uint16_t(v >> 16));
        be16(b, uint16_t(v));
    }
    // Ones' complement sum of big-endian 16-bit words, with an odd last byte padded with zero.
    // Carries fold back in until the sum fits 16 bits, and the result is inverted.
    static uint16_t checksum(const std::vector<uint8_t>& data, size_t from, size_t to,
                             uint32_t sum = 0) {
        for (size_t i = from; i < to; i += 2)
            sum += uint32_t(data[i] << 8 | (i + 1 < to ? data[i + 1] : 0));
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return uint16_t(~sum);
    }

    void segment(Flow& flow, bool fromClient, uint8_t flags, const std::vector<uint8_t>& payload) {
        // The ack is the peer's next sequence number. For a server SYN-ACK after a client SYN at
        // 1000, it is 1001.
        uint32_t& seq = fromClient ? flow.clientSeq : flow.serverSeq;
        const uint32_t ack = fromClient ? flow.serverSeq : flow.clientSeq;
        std::vector<uint8_t> frame = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00};
        const size_t ip = frame.size();
        const uint16_t total = uint16_t(20 + 20 + payload.size());
        frame.insert(frame.end(), {0x45, 0});
        be16(frame, total);
        be16(frame, uint16_t(++ipId));
        frame.insert(frame.end(), {0x40, 0, 64, 6, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
        // The checksum is taken while bytes 10 and 11 are still zero, then written into them.
        const uint16_t ipSum = checksum(frame, ip, ip + 20);
        frame[ip + 10] = uint8_t(ipSum >> 8);
        frame[ip + 11] = uint8_t(ipSum);
        const size_t tcp = frame.size();
        be16(frame, fromClient ? flow.clientPort : flow.serverPort);
        be16(frame, fromClient ? flow.serverPort : flow.clientPort);
        be32(frame, seq);
        // The acknowledgment field is filled only when the ACK bit 0x10 is set, so the opening SYN
        // carries 0.
        be32(frame, (flags & 0x10) ? ack : 0);
        // Data offset of five words (no options), the flags, a 0xFFFF window, and a zero checksum
        // and urgent pointer.
        frame.insert(frame.end(), {0x50, flags, 0xFF, 0xFF, 0, 0, 0, 0});
        frame.insert(frame.end(), payload.begin(), payload.end());
        // TCP checksum over the pseudo-header (addresses, protocol, length) and the segment.
        const uint32_t pseudo =
            0x7F00 + 0x0001 + 0x7F00 + 0x0001 + 6 + uint32_t(20 + payload.size());
        const uint16_t tcpSum = checksum(frame, tcp, frame.size(), pseudo);
        frame[tcp + 16] = uint8_t(tcpSum >> 8);
        frame[tcp + 17] = uint8_t(tcpSum);
        // A 3-byte payload advances seq by 3. A SYN or FIN with no payload advances it by 1.
        seq += uint32_t(payload.size()) + ((flags & 0x03) ? 1 : 0); // SYN and FIN count one

        // Frames are one microsecond apart after a fixed base second. The microsecond count rolls
        // into the seconds field.
        ++usec;
        put32(1765800000 + usec / 1000000);
        put32(usec % 1000000);
        put32(uint32_t(frame.size()));
        put32(uint32_t(frame.size()));
        out.insert(out.end(), frame.begin(), frame.end());
    }

    std::vector<uint8_t> out;
    std::map<int, Flow> flows;
    uint32_t usec = 0;
    uint16_t ipId = 0;
};

} // namespace testsupport
