#!/usr/bin/python3
# A TranslationService client made with python3-impacket: asks the endpoint mapper at
# 127.0.0.1[<mapper port>] for the service, then calls Translate once per remaining argument
# (direction 2) and prints each translation on a line of its own, or "STATUS <n>".
import struct
import sys

from impacket.dcerpc.v5 import epm, transport
from impacket.uuid import uuidtup_to_bin

INTERFACE = ('15cd3850-28ca-11ce-a4e8-00bb006116cd', '1.0')


def request_stub(text):
    n = len(text) + 1
    size = n + 4 - n % 4
    data = text + b'\0' * (size - len(text))
    return struct.pack('<20i', *([0] * 20)) + struct.pack('<iI', 2, size) + data + \
        struct.pack('<I', size)


def decode_reply(stub):
    length, referent = struct.unpack_from('<II', stub, 0)
    offset = 8
    text = b''
    if referent:
        (count,) = struct.unpack_from('<I', stub, offset)
        text = stub[offset + 4:offset + 4 + count]
        offset += 4 + count
        offset += (-offset) % 4
    (status,) = struct.unpack_from('<I', stub, offset)
    return status, text[:length].split(b'\0', 1)[0]


def main():
    mapper_port = int(sys.argv[1])
    mapper = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % mapper_port)
    dce = mapper.get_dce_rpc()
    dce.connect()
    binding = epm.hept_map('127.0.0.1', uuidtup_to_bin(INTERFACE), protocol='ncacn_ip_tcp',
                           dce=dce)
    dce.disconnect()
    print('BINDING ' + binding, flush=True)
    rpc = transport.DCERPCTransportFactory(binding).get_dce_rpc()
    rpc.connect()
    rpc.bind(uuidtup_to_bin(INTERFACE))
    for word in sys.argv[2:]:
        rpc.call(1, request_stub(word.encode()))
        status, text = decode_reply(rpc.recv())
        print(('STATUS %d' % status) if status else text.decode('latin-1'), flush=True)
    rpc.disconnect()


if __name__ == '__main__':
    main()
