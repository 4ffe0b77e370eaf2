#!/usr/bin/env python3
"""The include check on small trees: what it allows, and what each refusal says."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_includes  # noqa: E402

TABLE = """# Which module may include which

| Module | May include | Libraries |
|---|---|---|
| low | | |
| mid | low | |
| high | mid | SDL2 |
| odd | | |

## Files that belong to another module than their folder's

| Files | Module |
|---|---|
| low/Odd | odd |

## Two-way includes still to break

| From | To |
|---|---|
{exceptions}
"""


class CheckIncludesTest(unittest.TestCase):
    def check(self, files, exceptions="", table=None, odd=True):
        # The table's file row names low/Odd: the tree has it unless a test says otherwise.
        if odd and not any(p.startswith("low/Odd.") for p in files):
            files = dict(files, **{"low/Odd.h": "#pragma once\n"})
        with tempfile.TemporaryDirectory() as root:
            src = os.path.join(root, "src")
            os.makedirs(src)
            with open(os.path.join(src, "DEPENDENCIES.md"), "w") as f:
                f.write(table or TABLE.format(exceptions=exceptions))
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                with open(os.path.join(src, path), "w") as f:
                    f.write(text)
            return check_includes.check(root)

    def test_includes_reach_down_the_table_transitively(self):
        self.assertEqual(self.check({
            "low/A.h": "#pragma once\n",
            "high/B.cpp": '#include "low/A.h"\n#include <SDL.h>\n#include <vector>\n',
        }), [])

    def test_an_include_up_the_table_names_file_line_and_edge(self):
        self.assertEqual(self.check({
            "mid/M.h": "#pragma once\n",
            "low/A.cpp": '// first\n#include "mid/M.h"\n',
        }), ['src/low/A.cpp:2: low may not include mid ("mid/M.h")'])

    def test_a_library_only_its_row_names(self):
        self.assertEqual(self.check({"mid/M.cpp": "#include <SDL.h>\n"}),
                         ["src/mid/M.cpp:1: mid may not include the library SDL2 (<SDL.h>)"])

    def test_a_file_listed_apart_belongs_to_its_own_module(self):
        self.assertEqual(self.check({
            "mid/M.h": "#pragma once\n",
            "low/Odd.cpp": '#include "mid/M.h"\n',
        }), ['src/low/Odd.cpp:1: odd may not include mid ("mid/M.h")'])

    def test_an_exception_allows_its_edge_until_it_is_not_needed(self):
        files = {"mid/M.h": "#pragma once\n", "low/A.cpp": '#include "mid/M.h"\n'}
        self.assertEqual(self.check(files, exceptions="| low | mid |"), [])
        problems = self.check({"low/A.cpp": "\n"}, exceptions="| low | mid |")
        self.assertEqual(len(problems), 1)
        self.assertRegex(problems[0], r"DEPENDENCIES.md:\d+: low no longer includes mid")

    def test_a_file_row_for_a_file_that_moved_away_is_reported(self):
        problems = self.check({"low/A.h": "#pragma once\n"}, odd=False)
        self.assertEqual(len(problems), 1)
        self.assertRegex(problems[0], r"DEPENDENCIES.md:\d+: no src/low/Odd.\* is left")

    def test_a_folder_without_a_row_and_a_missing_file_are_reported(self):
        self.assertEqual(self.check({
            "new/N.cpp": "\n",
            "low/A.cpp": '#include "low/Gone.h"\n',
        }), ['src/low/A.cpp:1: "low/Gone.h" is not a file under src/',
             "src/new/N.cpp: its folder has no row in src/DEPENDENCIES.md"])

    def test_a_cycle_in_the_table_is_refused(self):
        table = TABLE.format(exceptions="").replace("| low | | |", "| low | high | |")
        with self.assertRaisesRegex(check_includes.TableError, "cycle: .*low -> high"):
            self.check({}, table=table)


if __name__ == "__main__":
    unittest.main()
