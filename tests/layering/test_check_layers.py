"""The layering check on small trees: one kept in layers, and one for each way of breaking them."""

import contextlib
import importlib.util
import io
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
spec = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(HERE, "..", "..", "scripts", "check_layers.py"))
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


def run(fixture):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        code = check_layers.main(["check_layers.py", os.path.join(FIXTURES, fixture)])
    return code, out.getvalue()


class CheckLayers(unittest.TestCase):
    def test_a_layered_tree_passes(self):
        # The root includes every folder, a nested folder counts as one, unknown includes are ignored.
        code, out = run("layered")
        self.assertEqual(code, 0, out)

    def test_the_engine_including_app_code_fails_and_names_the_line(self):
        code, out = run("engine_includes_app")
        self.assertEqual(code, 1)
        self.assertIn('engine/core/Clock.h:3: the engine includes app code "core/App.h"', out)
        self.assertNotIn("Time.h", out)

    def test_a_cycle_of_folders_fails_and_shows_it_include_by_include(self):
        code, out = run("folder_cycle")
        self.assertEqual(code, 1)
        self.assertIn("src/ folders form an include cycle (lower, top, upper):", out)
        self.assertIn('lower -> upper: src/lower/Lower.h:2 includes "upper/Upper.h"', out)
        self.assertIn('upper -> top: src/upper/Upper.cpp:2 includes "top/Top.h"', out)
        self.assertIn('top -> lower: src/top/Top.h:2 includes "lower/Lower.h"', out)

    def test_a_subsystem_including_the_composition_root_fails(self):
        code, out = run("root_included")
        self.assertEqual(code, 1)
        self.assertIn('lower -> src/: src/lower/Lower.cpp:2 includes "AppWiring.h"', out)

    def test_wiring_from_a_static_initialiser_fails_and_a_local_lambda_does_not(self):
        code, out = run("static_wiring")
        self.assertEqual(code, 1)
        self.assertIn('src/lower/Hooked.cpp:7: "kHooked" wires at static initialisation', out)
        self.assertEqual(out.count("wires at static initialisation"), 1, out)


if __name__ == "__main__":
    unittest.main()
