#!/usr/bin/python3
# A TranslationService server made with python3-impacket's DCE/RPC server, an implementation
# independent of ours. Prints its port, serves until standard input closes.
#
# Translate answers "<direction>:<TEXT UPPERCASED>" with a trailing NUL; the text "null" gets a
# null text pointer, "fail" the status 1234.
import struct
import sys

from impacket.dcerpc.v5 import rpcrt

INTERFACE = ('15cd3850-28ca-11ce-a4e8-00bb006116cd', '1.0')


def translate(stub):
    direction, max_count = struct.unpack_from('<iI', stub, 80)
    text = stub[88:88 + max_count]
    offset = 88 + max_count
    offset += (-offset) % 4
    (text_size,) = struct.unpack_from('<I', stub, offset)
    if text_size != max_count:
        return struct.pack('<III', 0, 0, 1783)
    word = text.split(b'\0', 1)[0]
    if word == b'fail':
        return struct.pack('<III', 0, 0, 1234)
    if word == b'null':
        return struct.pack('<III', 0, 0, 0)
    out = b'%d:' % direction + word.upper() + b'\0'
    body = struct.pack('<III', len(out), 0x20000, len(out)) + out
    body += b'\0' * ((-len(body)) % 4)
    return body + struct.pack('<I', 0)


def main():
    server = rpcrt.DCERPCServer()
    server.addCallbacks(INTERFACE, '4242', {1: translate})
    server.daemon = True
    port = server.getListenPort()
    # Listen before the port is announced; the server thread's own listen() comes later.
    server._sock.listen(10)
    server.start()
    print(port, flush=True)
    sys.stdin.read()


if __name__ == '__main__':
    main()
