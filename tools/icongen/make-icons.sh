#!/usr/bin/env bash
# Redraws the program's icons into app/resources/icons (icon groups by id, and the desktop
# sizes under app/resources/icons/desktop). Run after changing IconGen.cpp; look at the
# pictures before committing them.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset dev --target kes_icongen
QT_QPA_PLATFORM=offscreen build/dev/tools/icongen/kes_icongen app/resources/icons app/resources/icons/desktop
