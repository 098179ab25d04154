"""Calls ept_map and Translate on a Parlevox translation server with python3-impacket.

Usage: impacket_translate.py MAPPER_PORT DIRECTION TEXT
Prints the resolved string binding, then the status and the translated text.
"""
import struct
import sys

from impacket.dcerpc.v5 import epm, transport
from impacket.uuid import uuidtup_to_bin

TRANSLATION_SERVICE = uuidtup_to_bin(('15cd3850-28ca-11ce-a4e8-00bb006116cd', '1.0'))


def main():
    mapper_port, direction, text = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].encode()
    mapper = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % mapper_port)
    dce = mapper.get_dce_rpc()
    dce.connect()
    binding = epm.hept_map('127.0.0.1', TRANSLATION_SERVICE, protocol='ncacn_ip_tcp', dce=dce)
    dce.disconnect()
    print(binding)

    service = transport.DCERPCTransportFactory(binding).get_dce_rpc()
    service.connect()
    service.bind(TRANSLATION_SERVICE)
    # Request stub as the client lays it out: client block, direction, conformant text with
    # its NUL and padding, textSize.
    n = len(text) + 1
    size = n + 4 - n % 4
    padded = text + b'\0' * (size - len(text))
    stub = b'\0' * 80 + struct.pack('<iI', direction, size) + padded + struct.pack('<I', size)
    service.call(1, stub)
    reply = service.recv()
    length, referent = struct.unpack_from('<II', reply, 0)
    translated = b''
    offset = 8
    if referent:
        count = struct.unpack_from('<I', reply, 8)[0]
        translated = reply[12:12 + count]
        offset = 12 + count
        offset += (4 - offset % 4) % 4
    status = struct.unpack_from('<I', reply, offset)[0]
    print('status', status, 'length', length)
    print(translated.split(b'\0')[0].decode('utf-8'))
    service.disconnect()


if __name__ == '__main__':
    main()
