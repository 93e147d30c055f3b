#!/usr/bin/env python3
"""portable_zip.py STAGE OUT: the portable release, the files of STAGE under "Quillmar/" with an
empty config.ini beside the exe (the program then keeps its settings and lists there)."""
import os
import sys
import zipfile

stage, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in os.walk(stage):
        for f in sorted(files):
            path = os.path.join(root, f)
            z.write(path, "Quillmar/" + os.path.relpath(path, stage).replace(os.sep, "/"))
    z.writestr("Quillmar/config.ini", "")
