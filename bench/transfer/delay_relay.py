#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A TCP relay that holds back every byte for a fixed time in each direction,
# so that a connection through it has that much more latency each way and
# no less bandwidth: what arrives is stamped, and goes on once its time has
# come, in order. For shaped_share.sh, in place of a kernel queueing
# discipline that needs modules the machine may not have.
#
#   delay_relay.py TARGET_HOST TARGET_PORT DELAY_MS PORT_FILE
#     listens on 127.0.0.1 on a free port and writes the port to PORT_FILE
import asyncio
import os
import sys


async def pump(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def forward():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()

    sender = asyncio.create_task(forward())
    try:
        while data := await reader.read(1 << 16):
            queue.put_nowait((loop.time() + delay, data))
    except ConnectionError:
        pass
    queue.put_nowait((0.0, None))
    try:
        await sender
    except ConnectionError:
        pass


async def serve(host, port, delay, port_file):
    async def connection(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(host, port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay), pump(server_reader, client_writer, delay))
        for w in (client_writer, server_writer):
            w.close()

    server = await asyncio.start_server(connection, "127.0.0.1", 0)
    listening = server.sockets[0].getsockname()[1]
    with open(port_file + ".new", "w") as f:
        f.write(f"{listening}\n")
    os.replace(port_file + ".new", port_file)
    async with server:
        await server.serve_forever()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: delay_relay.py TARGET_HOST TARGET_PORT DELAY_MS PORT_FILE")
    host, port, delay_ms, port_file = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    try:
        asyncio.run(serve(host, port, delay_ms / 1000.0, port_file))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
