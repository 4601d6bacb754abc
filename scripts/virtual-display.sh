# Sourced by the screenshot scripts: starts a virtual X server for the pictures.
# Sets virtual_display (for DISPLAY) and xvfb_pid (for the caller's clean-up).
start_virtual_display() {
  virtual_display=:$((90 + RANDOM % 100))
  Xvfb "$virtual_display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
}
