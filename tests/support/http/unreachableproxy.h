#pragma once

// Points http_proxy at a loopback port where nothing listens, so that every plain-HTTP request
// of this process (and of the tools it starts) to anything but loopback fails to connect, as
// with no network at all. False when no free port was found.
bool useUnreachableProxy();
