#pragma once

#include "core/tools/toolrelease.h"

// The tools the program installs for itself, each described once.

// yt-dlp's standalone build, checked against the signed SHA2-256SUMS; the copy must report a
// date version.
ToolRelease ytDlpRelease();

// Deno, the JavaScript runtime today's yt-dlp needs: a zip checked against its ".sha256sum";
// the program inside must report Deno 2.3 or newer.
ToolRelease denoRelease();
