"""Waiting for a condition, shared by the Python tests and benchmarks of the service and the web panel."""

import time


def wait_for(predicate, timeout, what, error=AssertionError, interval=0.05):
    """Returns the predicate's first true value; raises `error` naming `what` once `timeout` seconds passed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise error(f"timed out after {timeout:.0f} s waiting for {what}")
