#!/usr/bin/env python3
"""check_includes_test.py SOURCE_DIR WORK_DIR

scripts/check-includes passes a small tree that keeps the layers (the platform's folders in
their order, the widget extension's bundle above its views), then fails that tree with
crossings planted in it (each in a file of its own), naming each file and line and nothing
else; and passes this repository. All in one process: the check is loaded as a module, so the
test costs one interpreter start, not one per run of the check.
"""

import contextlib
import importlib.machinery
import io
import os
import shutil
import sys
import types

source_dir, work = sys.argv[1], sys.argv[2]
loader = importlib.machinery.SourceFileLoader(
    "check_includes", os.path.join(source_dir, "scripts", "check-includes"))
check_includes = types.ModuleType(loader.name)
loader.exec_module(check_includes)


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def check(root):
    """(status, what the check printed) for the tree under root."""
    output = io.StringIO()
    with contextlib.redirect_stderr(output), contextlib.redirect_stdout(output):
        status = check_includes.main(["check-includes", root])
    return status, output.getvalue()


tree = os.path.join(work, "tree")
shutil.rmtree(work, ignore_errors=True)


def put(path, *headers):
    """A source file at path including each header given."""
    os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(tree, path), "w", encoding="utf-8") as file:
        file.writelines(f'#include "{header}"\n' for header in headers)


put("platform/base/Result.h", "platform/base/Check.h")
put("platform/json/Value.h", "platform/base/Result.h")
put("platform/foundation/Clock.h", "platform/json/Value.h", "platform/base/Check.h")
put("platform/ui/View.h", "platform/foundation/Clock.h")
put("platform/location/PlaceIndex.h", "platform/foundation/Clock.h")
put("platform/maps/MapView.h", "platform/location/PlaceIndex.h", "platform/ui/View.h")
put("CorvaneShared/Urls.h", "platform/foundation/Clock.h", "json.hpp")
put("Corvane/foundation/Config.h", "CorvaneShared/Urls.h")
put("Corvane/shell/Base.h", "Corvane/foundation/Config.h", "platform/maps/MapView.h")
put("Corvane/main/Main.cpp", "Corvane/shell/Base.h", "Corvane/main/Main.h")
put("Corvane/device/Station.cpp", "Corvane/shell/Base.h")
put("Corvane/app/main.cpp", "Corvane/main/Main.h", "Corvane/device/Station.h")
put("CorvaneWidget/Today.cpp", "CorvaneShared/Urls.h", "platform/ui/View.h")
put("home/Host.cpp", "platform/ui/View.h")
put("service/Service.cpp", "platform/location/PlaceIndex.h")
put("platform/net/Http.cpp", "platform/security/Rsa.h", "platform/foundation/Clock.h")
put("platform/widgets/Text.h", "platform/ui/View.h", "platform/system/Notifications.h")
put("platform/render/Renderer.cpp", "platform/widgets/Text.h", "platform/maps/MapView.h")
put("platform/extensions/Service.cpp", "platform/render/Renderer.h", "platform/net/Http.h")
put("CorvaneHomeWidgetExtension/timeline/Provider.h", "CorvaneShared/Urls.h")
put("CorvaneHomeWidgetExtension/views/Home.h", "CorvaneHomeWidgetExtension/timeline/Provider.h")
put("CorvaneHomeWidgetExtension/charts/Chart.h", "CorvaneHomeWidgetExtension/views/Home.h")
put("CorvaneHomeWidgetExtension/Bundle.cpp", "CorvaneHomeWidgetExtension/charts/Chart.h",
    "CorvaneHomeWidgetExtension/timeline/Provider.h")

status, output = check(tree)
if status != 0:
    fail(f"a tree that keeps the layers fails: {output}")

# (file, include planted in it)
cases = [
    ("platform/ui/Label.h", "CorvaneShared/Urls.h"),
    ("platform/foundation/Bundle.cpp", "Corvane/main/Main.h"),
    ("platform/location/Geocoder.cpp", "platform/ui/View.h"),
    ("platform/base/NumberFormat.cpp", "platform/json/Value.h"),
    ("platform/json/Parse.cpp", "platform/foundation/Clock.h"),
    ("CorvaneShared/Reader.cpp", "CorvaneWidget/Today.h"),
    ("CorvaneWidget/Entry.cpp", "Corvane/foundation/Config.h"),
    ("CorvaneHomeWidgetIntentHandler/Intent.cpp", "CorvaneHomeWidgetExtension/Provider.h"),
    ("home/Page.cpp", "CorvaneWidget/Today.h"),
    ("service/Weather.cpp", "Corvane/main/Main.h"),
    ("station/Station.cpp", "home/Host.h"),
    ("Corvane/device/Pad.cpp", "Corvane/screens/Chart.h"),
    ("Corvane/foundation/Records.cpp", "Corvane/shell/Base.h"),
    ("Corvane/shell/Header.cpp", "Corvane/app/AppScenes.h"),
    # The order of the platform's folders, both ways round and side by side.
    ("platform/ui/Label.cpp", "platform/render/Renderer.h"),
    ("platform/foundation/Defaults.cpp", "platform/system/Notifications.h"),
    ("platform/net/Proxy.cpp", "platform/location/PlaceIndex.h"),
    ("platform/widgets/Map.cpp", "platform/maps/MapView.h"),
    ("platform/security/Key.cpp", "platform/net/Http.h"),
    # The widget extension's folders: its bundle on top, the timeline at the bottom.
    ("CorvaneHomeWidgetExtension/timeline/Entry.cpp", "CorvaneHomeWidgetExtension/views/Home.h"),
    ("CorvaneHomeWidgetExtension/views/Small.cpp", "CorvaneHomeWidgetExtension/Bundle.h"),
    ("CorvaneHomeWidgetExtension/lock/Face.cpp", "CorvaneHomeWidgetExtension/charts/Chart.h"),
]
for path, header in cases:
    put(path, "platform/base/Check.h", header)
status, output = check(tree)
if status == 0:
    fail("a tree with crossings passes")
reports = [line for line in output.splitlines() if ": includes " in line]
for path, header in cases:
    if not any(line.startswith(f"{path}:2: includes {header}: ") for line in reports):
        fail(f"{path} including {header} is not reported: {output}")
if len(reports) != len(cases):
    fail(f"{len(reports)} reports for {len(cases)} crossings: {output}")

status, output = check(source_dir)
if status != 0:
    fail(f"the repository crosses its layers: {output}")
print("PASS")
