#!/usr/bin/env python3
"""The layer check on small trees: what it must report and what it must let be."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

RULES = """# Layers
## Allowed includes
| folders | may include |
| --- | --- |
| `lang/` | nothing |
| `core/` `verify/` | `lang/` |
| `bindings/cpp/` | `lang/` |
| `tools/common/` | `lang/` |
| `tools/*/` | `tools/common/` `lang/` |
| `tests/` | `*` |
## Something else
| `lang/` | `tools/` |
"""


def faults(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        rules_path = os.path.join(root, "rules.md")
        with open(rules_path, "w") as f:
            f.write(RULES)
        return check_includes.check(root, check_includes.read_rules(rules_path))


class LayerCheck(unittest.TestCase):
    def test_reports_an_include_against_the_table(self):
        cases = [
            # A library file that reaches a tool's header, the fault that
            # the check was written for.
            ({"lang/word_file.cc": '#include "tools/common/cp1252.h"\n',
              "tools/common/cp1252.h": ""}, "lang/word_file.cc:1: includes tools/common/cp1252.h"),
            ({"lang/a.h": '\n#include "bindings/cpp/b.hpp"\n', "bindings/cpp/b.hpp": ""},
             "lang/a.h:2: includes bindings/cpp/b.hpp"),
            # One tool's folder is not another's.
            ({"tools/segment/a.cc": '#include "tools/eval/b.h"\n', "tools/eval/b.h": ""},
             "tools/segment/a.cc:1: includes tools/eval/b.h"),
            # tools/common/ has a row of its own, which the row of tools/*/
            # does not widen.
            ({"tools/common/a.h": '#include "tools/segment/b.h"\n', "tools/segment/b.h": ""},
             "tools/common/a.h:1: includes tools/segment/b.h"),
            ({"other/a.cc": ""}, "other/a.cc: its folder is in no row of the table"),
        ]
        for files, fault in cases:
            with self.subTest(fault=fault):
                found = faults(files)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(fault), found)

    def test_lets_allowed_includes_be(self):
        files = {
            "lang/a.h": '#include "lang/b.h"\n#include <vector>\n#include "generated.inc"\n',
            "lang/b.h": "",
            "core/a.cc": '#include "verify/v.h"\n#include "lang/a.h"\n#include "gtest/gtest.h"\n',
            "verify/v.h": '#include "core/a.h"\n',
            "tools/segment/a.cc": '#include "tools/segment/b.h"\n#include "tools/common/c.h"\n',
            "tools/common/c.h": '#  include "lang/a.h"\n',
            "tests/t.cc": '#include "tools/segment/a.cc"\n#include "bindings/cpp/b.hpp"\n',
        }
        self.assertEqual(faults(files), [])

    def test_refuses_a_table_that_lets_a_library_reach_tools_or_bindings(self):
        for grant in ("tools/common/", "bindings/cpp/", "*"):
            with self.subTest(grant=grant):
                rules = [(["text/"], ["lang/", grant]), (["tools/*/"], ["bindings/cpp/"])]
                self.assertEqual(check_includes.table_faults(rules),
                                 [f"the table lets text/ include {grant}: no library file may"])

    def test_reads_only_its_own_section(self):
        self.assertEqual(len(check_includes.read_rules_text(RULES)), 6)


if __name__ == "__main__":
    unittest.main()
