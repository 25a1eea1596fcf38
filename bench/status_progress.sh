# ReportStatus in a long run: the cost of repainting the form at every step.
"$KP_BUILD_DIR/bench/kp_status_progress"
