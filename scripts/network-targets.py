#!/usr/bin/env python3
"""Reads the output of `strace -f -e trace=clone,clone3,fork,vfork,unshare,setns,connect,
sendto,sendmsg,bind` and lists every IPv4 address outside 127.0.0.0/8 that a task connected
to, sent to or bound, with the network namespace the task was in then. A task starts in its
creator's namespace; unshare or clone with CLONE_NEWNET, and setns, move it to another. The
namespace the traced program started in is "start". Exits 1 when any such address was used
from the start namespace."""
import re
import sys

CALL = re.compile(r'^(?:\[pid\s+)?(\d+)\]?\s+(.*)$')
ADDRESS = re.compile(r'sin_addr=inet_addr\("([\d.]+)"\)')
PORT = re.compile(r'sin_port=htons\((\d+)\)')


def main(path):
    namespace = {}
    unfinished = {}
    made = 0
    uses = {}
    for raw in open(path, errors='replace'):
        match = CALL.match(raw.strip())
        if not match:
            continue
        task, rest = int(match.group(1)), match.group(2)
        namespace.setdefault(task, 'start')
        if '<unfinished ...>' in rest:
            unfinished[task] = rest.replace('<unfinished ...>', '')
            continue
        if 'resumed>' in rest and task in unfinished:
            rest = unfinished.pop(task) + rest.split('resumed>', 1)[1]
        if '(' not in rest or '=' not in rest:
            continue
        call = rest.split('(', 1)[0].split()[-1]
        result = rest.rsplit('=', 1)[1].split()[0]
        if call in ('clone', 'clone3', 'fork', 'vfork') and result.isdigit():
            if 'CLONE_NEWNET' in rest:
                made += 1
                namespace[int(result)] = f'private {made}'
            else:
                namespace[int(result)] = namespace[task]
        elif call in ('unshare', 'setns') and result == '0' and (
                call == 'setns' or 'CLONE_NEWNET' in rest):
            made += 1
            namespace[task] = f'private {made}'
        elif call in ('connect', 'sendto', 'sendmsg', 'bind'):
            address = ADDRESS.search(rest)
            if address and not address.group(1).startswith('127.') \
                    and address.group(1) != '0.0.0.0':
                port = PORT.search(rest)
                key = (namespace[task], call, address.group(1), port.group(1) if port else '?')
                uses[key] = uses.get(key, 0) + 1
    for (space, call, address, port), count in sorted(uses.items()):
        print(f'{space:12} {call:8} {address}:{port} x{count}')
    outside = sum(count for (space, *_), count in uses.items() if space == 'start')
    return 1 if outside else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
