#!/usr/bin/python3
"""Writes the catalogue of the peer benchmarks: 1 000 000 tracks in albums of 8 to 12, a fifth
of them rock, with the columns and the generator of bench/kestrova_workload.h.

  make_rows.py CATALOGUE.tsv [TRACKS]
"""
import sys

MASK = (1 << 64) - 1


def main(path, count):
    state = 0x9E3779B97F4A7C15

    def draw(n):
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & MASK
        return (state >> 33) % n

    genres = ["rock", "jazz", "pop", "blues", "folk"]
    written = 0
    album = 0
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("path\tlength\tfilesize\tartist\talbum\talbum artist\ttitle\ttracknumber\tgenre\n")
        while written < count:
            size = 8 + draw(5)
            artist = f"Artist {album // 3}"
            name = f"Album {album}"
            genre = genres[draw(5)]
            t = 1
            rows = []
            while t <= size and written < count:
                rows.append(f"D:\\music\\{album}\\{t}.flac\t{120 + draw(300)}\t{2000000 + draw(8000000)}\t{artist}\t"
                            f"{name}\t{artist}\tSong {t} of {album}\t{t}\t{genre}\n")
                t += 1
                written += 1
            out.write("".join(rows))
            album += 1
    print(f"{written} tracks in {album} albums: {path}")


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 1000000)
