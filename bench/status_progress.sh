#!/usr/bin/env bash
# ReportStatus in a long run: what showing the progress text costs at every step.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
"$build/bench/kp_status_progress" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
