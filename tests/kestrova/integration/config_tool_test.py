#!/usr/bin/env python3
"""Checks tools/make-kestrova-config, which the Wine scenarios and the demo rely on to write
kestrova's stored configuration byte for byte."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import uuid

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "make-kestrova-config")
POOLS = uuid.UUID("222B5633-3261-4CC3-ACE9-7F897AC39820").bytes_le
PATTERNS = uuid.UUID("157938B5-599D-4AB3-82F7-805325EA680E").bytes_le
MAX_ITEMS = uuid.UUID("87E4E7EF-1961-4573-9F6E-2E35A6BD6F47").bytes_le


def run(args, stdin=None):
    return subprocess.run([sys.executable, TOOL, *args], input=stdin, capture_output=True, text=True)


class ConfigTool(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.dir.name, "kestrova.dll.bin")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, description, *extra):
        result = run(["-", self.out, *extra], json.dumps(description))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.out, "rb") as f:
            return f.read()

    def read_back(self, data):
        with open(self.out, "wb") as f:
            f.write(data)
        result = run(["--read", self.out])
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_default_pool_is_the_48_byte_version_5_record(self):
        data = self.write({"pools": [{}]})
        record = (struct.pack("<I", 5) + b"\0" * 16 + struct.pack("<II", 0, 1) + b"\0" + b"\0" * 16 +
                  b"\x00\x01\x00")
        self.assertEqual(len(record), 48)
        self.assertEqual(data, POOLS + struct.pack("<I", 52) + struct.pack("<I", 1) + record)

    def test_settings_are_entries_of_guid_count_and_bytes(self):
        data = self.write({"autoadd_max_items": 7, "playlist_patterns": "Auto*; Party"})
        self.assertEqual(data, MAX_ITEMS + struct.pack("<II", 4, 7) + PATTERNS + struct.pack("<I", 12) +
                         b"Auto*; Party")

    def test_pools_are_written_in_name_order_ignoring_case(self):
        data = self.write({"pools": [{"name": "b"}, {"name": "A"}, {"name": "alpha"}]})
        names = [p["name"] for p in self.read_back(data)["pools"]]
        self.assertEqual(names, ["A", "alpha", "b"])
        data = self.write({"pools": [{"name": "b"}, {"name": "A"}]}, "--keep-order")
        self.assertEqual([p["name"] for p in self.read_back(data)["pools"]], ["b", "A"])

    def test_every_field_survives_a_write_and_a_read(self):
        pool = {"name": "Jazz é", "group_expression": "%album%", "sort_expression": "$rand()",
                "filter_expression": "genre IS jazz", "priority": 4294967295, "group_count": 3, "track_limit": 10,
                "minute_limit": 60, "megabyte_limit": 5 * 2**32 + 7, "weight_by_group_size": True,
                "limit_after_sort": True, "sort_limit_each_group": False, "exclude_target_tracks": True}
        self.assertEqual(self.read_back(self.write({"pools": [pool]}))["pools"], [pool])

    def test_reads_an_older_version_3_record(self):
        body = struct.pack("<I", 3) + struct.pack("<I", 1) + b"x" + struct.pack("<I", 0) * 3
        body += struct.pack("<II", 2, 3) + b"\x01" + struct.pack("<III", 4, 5, 6) + b"\x01\x00"
        data = POOLS + struct.pack("<I", 4 + len(body)) + struct.pack("<I", 1) + body
        pool = self.read_back(data)["pools"][0]
        self.assertEqual((pool["name"], pool["priority"], pool["group_count"], pool["track_limit"],
                          pool["minute_limit"], pool["megabyte_limit"]), ("x", 2, 3, 4, 5, 6))
        self.assertEqual((pool["weight_by_group_size"], pool["limit_after_sort"], pool["sort_limit_each_group"],
                          pool["exclude_target_tracks"]), (True, True, False, False))

    def test_refuses_bad_descriptions(self):
        for description in ({"pools": [{"priority": -1}]}, {"pools": [{"name": "a"}, {"name": "a"}]},
                            {"pools": [{"colour": "red"}]}, {"autoadd_max_items": 2**32}, {"playlist_patterns": 3},
                            {"pools": [{"limit_after_sort": 1}]}, {"unknown": 1}):
            result = run(["-", self.out], json.dumps(description))
            self.assertEqual(result.returncode, 1, description)
            self.assertIn("make-kestrova-config:", result.stderr)

    def test_truncated_stream_is_reported_not_crashed_on(self):
        data = self.write({"pools": [{"name": "x"}]})
        with open(self.out, "wb") as f:
            f.write(data[:-3])
        result = run(["--read", self.out])
        self.assertEqual(result.returncode, 1)
        self.assertIn("Unsupported format or corrupted file", result.stderr)


if __name__ == "__main__":
    unittest.main()
