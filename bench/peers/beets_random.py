#!/usr/bin/python3
"""beets' `random -a -n 10 genre:Rock`, timed in-process, and the beets database made from our
catalogue's rows.

  beets_random.py build CATALOGUE.tsv DATABASE.db   the database from the catalogue's rows
  beets_random.py time DATABASE.db RUNS             prints one line per run: "beets_ms <ms>"

Timing starts after Python, beets and the library are loaded: what is timed is the command's
own work (the album query, the list of albums, the random pick, formatting the ten lines).
"""
import io
import os
import sqlite3
import sys
import time
from optparse import Values

# Debian's package keeps beets' modules outside the default path.
sys.path.append("/usr/share/beets")


def build(catalogue, database):
    from beets.library import Library

    if os.path.exists(database):
        os.remove(database)
    Library(database)._connection().close()  # makes the tables of this beets version
    db = sqlite3.connect(database)
    albums = {}
    items = []
    with open(catalogue, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        col = {name: i for i, name in enumerate(header)}
        for line in f:
            cells = line.rstrip("\n").split("\t")
            key = (cells[col["album artist"]], cells[col["album"]])
            album_id = albums.get(key)
            if album_id is None:
                album_id = len(albums) + 1
                albums[key] = album_id
                db.execute(
                    "INSERT INTO albums (id, albumartist, album, genre) VALUES (?, ?, ?, ?)",
                    (album_id, key[0], key[1], cells[col["genre"]]),
                )
            items.append((
                cells[col["path"]].encode("utf-8"), album_id, cells[col["title"]], cells[col["artist"]],
                key[0], key[1], cells[col["genre"]], int(cells[col["tracknumber"]]),
                float(cells[col["length"]]), int(cells[col["filesize"]]),
            ))
    db.executemany(
        "INSERT INTO items (path, album_id, title, artist, albumartist, album, genre, track, length, bitrate)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        items,
    )
    db.commit()
    db.close()
    print(f"{len(items)} items, {len(albums)} albums in {database}")


def time_runs(database, runs):
    from beets.library import Library
    from beetsplug import random as random_plugin

    lib = Library(database)
    opts = Values({"album": True, "number": 10, "time": None, "equal_chance": False})
    for _ in range(runs):
        captured = io.BytesIO()
        wrapper = io.TextIOWrapper(captured, encoding="utf-8")
        stdout, sys.stdout = sys.stdout, wrapper
        start = time.perf_counter()
        random_plugin.random_func(lib, opts, ["genre:Rock"])
        wrapper.flush()
        elapsed = time.perf_counter() - start
        sys.stdout = stdout
        lines = captured.getvalue().count(b"\n")
        wrapper.detach()
        print(f"beets_ms {elapsed * 1e3:.1f} albums {lines}", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "time":
        time_runs(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
